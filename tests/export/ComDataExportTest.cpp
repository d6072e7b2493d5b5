/*
 * Tests TComDataExport through PlainExport, whose export body is empty, so the tests reach only
 * the constructor, the shared settings file, the SYSTEM and BASIC nodes and the static lookups.
 * Each test first builds an ExportEnvironment, which points the common folder and the registry
 * file into a temporary folder. The constructor reads the product from that registry and reads the
 * client, the data setting and the export path from Soranis.ini. The destructor writes the
 * settings back, so the tests inspect the file after the exporter leaves its scope. The launch
 * mode sets the function id, which decides whether EXPORTFILE is used and which BASIC layout is
 * written.
 */
#include <gtest/gtest.h>

#include "export/EDataExportError.h"
#include "export/TComDataExport.h"
#include "platform/IniError.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "tests/export/ExportEnvironment.h"

using namespace std::chrono_literals;
using rendo::EDataExportError;
using rendo::TComDataExport;
using rendo::TXmlSaveDoc;
using rendo::platform::IniFile;
using rendo::test::ExportEnvironment;
using rendo::test::ScopedEnv;

namespace {

// The base with an empty body: these tests are about the head of the file
// and the settings.
class PlainExport : public TComDataExport {
public:
    using TComDataExport::TComDataExport;
    // Empty, so SaveToExportFile writes only the nodes a test adds.
    void ExportData(TXmlSaveDoc&) override {}
};

// Registry text with one matching subkey. ReadProductRegValue looks for the product word followed
// by the two-digit major version under the product key.
const char* const kInstalledProduct =
    "[SOFTWARE\\Corvale\\HmZaimu10]\nProduct=Corvale財務\nVersion=10.2.1\n";

}  // namespace

TEST(ComDataExport, ConstructorFixesTheIdentityAndFindsTheInstalledProduct) {
    ExportEnvironment env;
    env.setRegistry(kInstalledProduct);
    // Launch mode 0 with no path gives FunctionId 2. Any other mode is used as the function id
    // itself, as the second exporter shows with 3.
    PlainExport byHand("", 0);
    EXPECT_EQ(byHand.DataDir, env.dir().file("common/holmenzaimu"));
    EXPECT_EQ(byHand.IniDir, env.iniDir());
    EXPECT_FALSE(rendo::platform::dirExists(byHand.IniDir)) << "made when the settings are written";
    EXPECT_EQ(byHand.ProgramName, "Corvale財務");
    EXPECT_EQ(byHand.ProgramVer, "10.2.1");
    EXPECT_EQ(byHand.Caption, "所得税のソラニス from Corvale財務（減価償却）");
    EXPECT_EQ(byHand.TargetName, "所得税のソラニス（減価償却）");
    EXPECT_EQ(byHand.BusinessPrefix, "ST_G");
    EXPECT_EQ(byHand.FormatCode, "ST14");
    EXPECT_EQ(byHand.FormatVersion, 1);
    EXPECT_EQ(byHand.LaunchMode, 0);
    EXPECT_EQ(byHand.FunctionId, 2) << "started by hand: the depreciation schedule";
    EXPECT_EQ(byHand.ConnectedProgramVer, "10.0.0");
    EXPECT_EQ(byHand.RequiredProgramVer, "10.0.0");
    EXPECT_EQ(byHand.DataSelectKind, 2);
    EXPECT_EQ(byHand.DataVerMajor, "10");
    // These values hold until TakeDatasetBasics fills them from a dataset.
    EXPECT_EQ(byHand.ClosingDay, 99);
    EXPECT_EQ(byHand.PeriodFrom, rendo::kNoDate);
    EXPECT_EQ(byHand.HasuuMode, 0);

    // Mode 3 keeps both the mode and the command-line path as given.
    PlainExport launched("/tmp/st14.xml", 3);
    EXPECT_EQ(launched.LaunchMode, 3);
    EXPECT_EQ(launched.FunctionId, 3);
    EXPECT_EQ(launched.ExportFile, "/tmp/st14.xml");
}

TEST(ComDataExport, ProductValuesComeFromTheLastMatchingSubKey) {
    struct Case {
        const char* what;
        const char* registry;  // nullptr: no registry file at all
        int majorVersion;
        const char* expected;
    } cases[] = {
        {"last listed match wins",
         "[SOFTWARE\\Corvale\\HmZaimu10]\nVersion=10.0.0\n"
         "[SOFTWARE\\Corvale\\HmZaimu10Pro]\nVersion=10.5.0\n",
         10, "10.5.0"},
        {"name compared in lower case, the word anywhere in it",
         "[SOFTWARE\\Corvale\\Corvale HMZAIMU10 Server]\nVersion=10.1.0\n", 10, "10.1.0"},
        {"major version with two digits", "[SOFTWARE\\Corvale\\hmzaimu05]\nVersion=5.3.0\n", 5,
         "5.3.0"},
        {"another major version does not match", "[SOFTWARE\\Corvale\\HmZaimu09]\nVersion=9.9.9\n",
         10, ""},
        {"the walk stops at the last match even without the value",
         "[SOFTWARE\\Corvale\\HmZaimu10]\nVersion=10.0.0\n"
         "[SOFTWARE\\Corvale\\HmZaimu10b]\nProduct=x\n",
         10, ""},
        {"product key missing", "[SOFTWARE\\Other\\HmZaimu10]\nVersion=10.0.0\n", 10, ""},
        {"no registry file", nullptr, 10, ""},
    };
    // Each case gets a fresh environment. In the first case HmZaimu10 and HmZaimu10Pro both match
    // major 10, and the later one gives 10.5.0. In the fifth case the later match has no Version,
    // so the result is empty rather than the earlier 10.0.0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExportEnvironment env;
        if (c.registry) {
            env.setRegistry(c.registry);
        }
        // Static, so no exporter is needed; a missing key, file or value yields an empty string.
        EXPECT_EQ(TComDataExport::ReadProductRegValue(c.majorVersion, "Version"), c.expected);
    }
}

TEST(ComDataExport, LinkageSettingsFollowTheLaunchMode) {
    // Settings text shared with other programs. The exporter's section is SYOTOKUZEI_G for prefix
    // ST_G, and the HOJINZEI section and the OTHER key must survive the write-back.
    const std::string shared =
        "; shared with the tax-return program\n"
        "[HOJINZEI]\nEXPORTFILE=/other/hojin.xml\n"
        "[SYOTOKUZEI_G]\nDATA=keep-me\nKOMONSAKI=山田太郎\nEXPORTFILE=/saved/st14.xml\n"
        "OTHER=the target's own key\n";
    // The path chosen on the file page; "created" writes the file there.
    enum Outcome { kOnlyChosen, kCreated, kRefused };
    struct Case {
        const char* what;
        bool fileExists;
        int launchMode;
        Outcome outcome;
        const char* loadedExportFile;  // after the constructor
        const char* savedExportFile;   // in the file after the destructor; "*" the chosen one
        const char* savedClient;       // KOMONSAKI after the destructor
    } cases[] = {
        {"by hand: EXPORTFILE replaces the command line; the file created is stored back", true, 0,
         kCreated, "/saved/st14.xml", "*", "髙橋商店"},
        {"by hand: a path only chosen is not stored, nor its client", true, 0, kOnlyChosen,
         "/saved/st14.xml", "/saved/st14.xml", "山田太郎"},
        {"by hand: a refused path is not stored, nor its client", true, 0, kRefused,
         "/saved/st14.xml", "/saved/st14.xml", "山田太郎"},
        {"launched with a function id: EXPORTFILE left alone", true, 1, kCreated, "/cmd/st14.xml",
         "/saved/st14.xml", "髙橋商店"},
        {"no settings file yet: everything empty, then written", false, 0, kCreated, "", "*",
         "髙橋商店"},
        {"no settings file and no file made: no settings file, no folder", false, 0, kOnlyChosen,
         "", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExportEnvironment env;
        const std::string file = rendo::platform::joinPath(env.iniDir(), "Soranis.ini");
        // The settings file is stored in code page 932, the same form the exporter reads.
        if (c.fileExists) {
            env.dir().write("common/holmenzaimu/ini/Soranis.ini",
                            rendo::platform::utf8ToCp932(shared));
        }
        // A refused target is an existing file that is not an intermediate file; in the other
        // cases the target is a name that does not exist yet.
        const std::string chosen = c.outcome == kRefused ? env.dir().write("letter.xml", "not ours")
                                                         : env.dir().file("new.xml");
        {
            // Mode 0 replaces the command-line path with the saved EXPORTFILE, while mode 1 keeps
            // /cmd/st14.xml. The client and DATA come from the section in either mode.
            PlainExport exporter("/cmd/st14.xml", c.launchMode);
            EXPECT_EQ(exporter.ExportFile, c.loadedExportFile);
            EXPECT_EQ(exporter.KomonsakiName, c.fileExists ? "山田太郎" : "");
            EXPECT_EQ(exporter.DataSetting, c.fileExists ? "keep-me" : "");
            // Changed after loading, so the saved file shows whether the destructor wrote them.
            exporter.KomonsakiName = "髙橋商店";
            exporter.ExportFile = chosen;
            TXmlSaveDoc doc("1.0", "Shift_JIS", "");
            exporter.SetSystemNode(doc);
            // Only a successful SaveToExportFile makes the destructor store the client and path. A
            // path that is only chosen leaves the file as it was.
            if (c.outcome == kCreated) {
                exporter.SaveToExportFile(doc);
            } else if (c.outcome == kRefused) {
                EXPECT_THROW(exporter.SaveToExportFile(doc), EDataExportError);
                TXmlSaveDoc streamed("1.0", "Shift_JIS", "");
                EXPECT_THROW(exporter.StreamToExportFile(streamed), EDataExportError)
                    << "the same rule before a streamed file is begun";
                // The refusal leaves the existing file's content unchanged.
                EXPECT_EQ(env.dir().read("letter.xml"), "not ours");
            }
        }
        // No file was written and none existed, so the destructor must not even create the ini
        // folder.
        if (!c.savedExportFile) {
            EXPECT_FALSE(rendo::platform::dirExists(env.iniDir()));
            continue;
        }
        // Read after the exporter's scope has ended, so these are the values the destructor wrote.
        const IniFile saved(file);
        EXPECT_EQ(saved.readString("SYOTOKUZEI_G", "KOMONSAKI"), c.savedClient);
        // In mode 1 the stored EXPORTFILE keeps its old value, while the client is still updated.
        EXPECT_EQ(saved.readString("SYOTOKUZEI_G", "EXPORTFILE"),
                  std::string(c.savedExportFile) == "*" ? chosen : c.savedExportFile);
        EXPECT_EQ(saved.readString("SYOTOKUZEI_G", "DATA"), c.fileExists ? "keep-me" : "");
        if (c.fileExists) {
            EXPECT_EQ(saved.readString("SYOTOKUZEI_G", "OTHER"), "the target's own key");
            EXPECT_EQ(saved.readString("HOJINZEI", "EXPORTFILE"), "/other/hojin.xml");
        }
    }
}

TEST(ComDataExport, SettingsThatCannotBeWrittenNeverEscapeTheDestructor) {
    ExportEnvironment env;
    // The common folder lies below a plain file, so the ini folder cannot be made.
    env.dir().write("plain-file", "x");
    ScopedEnv common("RENDO_COMMON_APPDATA", env.dir().file("plain-file/common"));
    auto exporter = std::make_unique<PlainExport>("", 0);
    // Called directly, the write failure surfaces as IniError.
    EXPECT_THROW(exporter->SaveTargetSettings(), rendo::platform::IniError);
    // A file made, so that the destructor writes the settings.
    exporter->ExportFile = env.dir().file("made.xml");
    TXmlSaveDoc doc("1.0", "Shift_JIS", "");
    exporter->SetSystemNode(doc);
    exporter->SaveToExportFile(doc);
    // A destructor that threw would end the process; what is checked here is
    // that the failure is told rather than lost.
    testing::internal::CaptureStderr();
    exporter.reset();
    const std::string report = testing::internal::GetCapturedStderr();
    // The report must begin with the failure message and must name the settings file.
    EXPECT_EQ(report.rfind("連動設定ファイルを保存できませんでした。\n", 0), 0u) << report;
    EXPECT_NE(report.find("Soranis.ini"), std::string::npos) << report;
}

TEST(ComDataExport, PrefixOutsideTheFamilyTouchesNoSettings) {
    ExportEnvironment env;
    {
        PlainExport exporter("", 0);
        // XX maps to an empty section in SettingsSectionOf, and no Soranis.ini may appear.
        exporter.BusinessPrefix = "XX";
        exporter.KomonsakiName = "x";
    }
    EXPECT_FALSE(rendo::platform::fileExists(env.iniDir() + "/Soranis.ini"));
}

TEST(ComDataExport, BusinessPrefixSelectsSectionAndDataKind) {
    struct Case {
        const char* prefix;
        const char* section;
        int kind;
    } cases[] = {
        {"HJ", "HOJINZEI", 1},          {"HJ_G", "HOJINZEI_G", 1},
        {"SY", "SYOUHIZEI", 0},         {"UG", "UTIWAKESYO", 1},
        {"UG_G", "GAIKYOUSYO", 1},      {"ST", "SYOTOKUZEI", 2},
        {"ST_G", "SYOTOKUZEI_G", 2},    {"RC", "RENKETUNOUZEI", 1},
        {"RC_G", "RENKETUNOUZEI_G", 1}, {"XX", "", 1},
    };
    // Each prefix names an INI section and a data-selection kind. An unknown prefix gives an empty
    // section and kind 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        EXPECT_EQ(TComDataExport::SettingsSectionOf(c.prefix), c.section);
        EXPECT_EQ(TComDataExport::DataSelectKindOf(c.prefix), c.kind);
    }
}

TEST(ComDataExport, HeaderAndBasicNodeFollowTheFunctionId) {
    // Layout for function ids 1 and 3, with the filing category and the kind of income. The client
    // name is escaped twice, so & appears as &amp;amp;.
    const std::string withIncomeKind =
        "<BASIC><KOMONSAKINAME>A&amp;amp;B商店</KOMONSAKINAME><AOSIROKUBUN>1</AOSIROKUBUN>"
        "<JIGYOUNENDOFROM>20240101</JIGYOUNENDOFROM><JIGYOUNENDOTO>20241231</JIGYOUNENDOTO>"
        "<SYOTOKUSYURUI>3</SYOTOKUSYURUI></BASIC>";
    // Layout for the other function ids: a rounding code replaces the income fields, and each case
    // closes it.
    const std::string withRounding =
        "<BASIC><KOMONSAKINAME>A&amp;amp;B商店</KOMONSAKINAME>"
        "<JIGYOUNENDOFROM>20240101</JIGYOUNENDOFROM><JIGYOUNENDOTO>20241231</JIGYOUNENDOTO>"
        "<HASUU_SYOUKYAKU>";
    struct Case {
        const char* what;
        int launchMode;
        int hasuuMode;
        int functionId;
        std::string basic;
    } cases[] = {
        {"function id 1: blue-return header", 1, 0, 1, withIncomeKind},
        {"function id 3: blue-return header", 3, 0, 3, withIncomeKind},
        {"by hand, truncation is the target's 1", 0, 0, 2,
         withRounding + "1</HASUU_SYOUKYAKU></BASIC>"},
        {"round half is the target's 3", 2, 1, 2, withRounding + "3</HASUU_SYOUKYAKU></BASIC>"},
        {"round up is the target's 2", 4, 2, 4, withRounding + "2</HASUU_SYOUKYAKU></BASIC>"},
        {"unknown mode is the target's 1", 2, 7, 2, withRounding + "1</HASUU_SYOUKYAKU></BASIC>"},
    };
    // Rounding traced: HasuuMode 0 writes 1, 1 writes 3, 2 writes 2, and the unknown 7 falls back
    // to 1. Launch modes 2 and 4 pass through as function ids, while 0 becomes 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExportEnvironment env;
        env.setRegistry(kInstalledProduct);
        PlainExport exporter("", c.launchMode);
        exporter.KomonsakiName = "A&B商店";
        // Chrono year/month/day values; BASIC writes them as YYYYMMDD, for example 20240101.
        exporter.PeriodFrom = 2024y / 1 / 1;
        exporter.PeriodTo = 2024y / 12 / 31;
        // Written only in the layout for function ids 1 and 3.
        exporter.SyotokuSyurui = 3;
        exporter.HasuuMode = c.hasuuMode;
        TXmlSaveDoc doc("1.0", "Shift_JIS", "");
        exporter.SetSystemNode(doc);
        exporter.SetBasicNode(doc);
        // The document is saved in Shift_JIS and read back as UTF-8 for the comparison.
        doc.SaveToFile(env.dir().file("out.xml"));
        // SYSTEM carries FormatCode as GYOUMUPREFIX and FormatVersion as VERSION, then the
        // versions and product name read from the registry.
        EXPECT_EQ(env.readText("out.xml"),
                  "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<REPORT><SYSTEM>"
                  "<GYOUMUPREFIX>ST14</GYOUMUPREFIX><VERSION>1</VERSION><FUNCTIONID>" +
                      std::to_string(c.functionId) +
                      "</FUNCTIONID><CONNECTEDPROGRAMVER>10.0.0</CONNECTEDPROGRAMVER>"
                      "<PROGRAMNAME>Corvale財務</PROGRAMNAME><PROGRAMVER>10.2.1</PROGRAMVER>"
                      "</SYSTEM>" +
                      c.basic + "</REPORT>");
    }
}

TEST(ComDataExport, FormatWithoutBasicLayoutRaisesTheExportError) {
    struct Case {
        const char* what;
        int launchMode;
        const char* formatCode;
    } cases[] = {
        {"function id 5", 5, "ST14"},
        {"another format code", 2, "ST15"},
    };
    // Function id 5 and format code ST15 both have no BASIC layout, so SetBasicNode raises the
    // export error.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExportEnvironment env;
        PlainExport exporter("", c.launchMode);
        exporter.FormatCode = c.formatCode;
        TXmlSaveDoc doc("1.0", "Shift_JIS", "");
        exporter.SetSystemNode(doc);
        try {
            exporter.SetBasicNode(doc);
            ADD_FAILURE() << "no error raised";
        } catch (const EDataExportError& e) {
            // The message, the Detail naming the step and Code 256 are all fixed for this failure.
            EXPECT_STREQ(e.what(), "業務Prefixが条件に加えられていません。");
            EXPECT_EQ(e.Detail, "SetBasicNode(BASICﾉｰﾄﾞを作成)");
            EXPECT_EQ(e.Code, 256);
        }
    }
}

TEST(ComDataExport, TakesTheDatasetBasicsWithItsKindOfIncome) {
    struct Case {
        const char* what;
        int dataType, codeType, kindOfIncome;
    } cases[] = {
        {"individual, general business", 2, 1, 1},          {"individual, real estate", 2, 2, 3},
        {"individual, clinic counts as business", 2, 3, 1}, {"individual, agriculture", 2, 4, 4},
        {"corporation: no kind of income", 1, 1, 0},
    };
    // Kind of income traced: with data type 2, code types 1 and 3 give 1, 2 gives 3 and 4 gives 4;
    // data type 1 gives 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExportEnvironment env;
        PlainExport exporter("", 0);
        rendo::TACCINF basics;
        basics.SHOUGOU = "山田太郎";
        basics.NENDO = 6;
        basics.KISHU = std::chrono::year{2024} / 1 / 1;
        basics.KIMATU = std::chrono::year{2024} / 12 / 31;
        basics.SIME = 20;
        basics.DATATYPE = c.dataType;
        basics.CODETYPE = c.codeType;
        basics.SDAI_HASUU1 = 2;
        // Copies the client, fiscal year number, period, closing day, data and code types, and
        // SDAI_HASUU1 as the rounding mode.
        exporter.TakeDatasetBasics(basics);
        EXPECT_EQ(exporter.SyotokuSyurui, c.kindOfIncome);
        EXPECT_EQ(exporter.KomonsakiName, "山田太郎");
        EXPECT_EQ(exporter.FiscalYearNo, 6);
        EXPECT_EQ(rendo::isoText(exporter.PeriodFrom), "2024-01-01");
        EXPECT_EQ(rendo::isoText(exporter.PeriodTo), "2024-12-31");
        EXPECT_EQ(exporter.ClosingDay, 20);
        EXPECT_EQ(exporter.DataType, c.dataType);
        EXPECT_EQ(exporter.CodeType, c.codeType);
        EXPECT_EQ(exporter.HasuuMode, 2);
    }
}
