/*
 * Tests TAppInfoReader against AppInfo.ini files written into a temporary folder. Each test writes
 * the files, calls Read, and checks the result code and the TAppInfo fields. It also checks the
 * text MessageFor gives for that code, and what CopyToFramework copies into
 * platform::TFrameworkSettings. The last test reads the shipped file instead.
 */
#include <gtest/gtest.h>

#include "app/TAppInfoReader.h"
#include "platform/Cp932.h"
#include "tests/support/TempDir.h"

using namespace rendo;
using rendo::test::TempDir;

namespace {

// The path names a file that is never written; the files Read finds are written beside it in the
// same folder.
int readFrom(const TempDir& dir, TAppInfo& info) {
    return TAppInfoReader::Read(dir.file("soranis-rendo"), info);
}

}  // namespace

// Result codes seen here: 1 readable, 0 no file, -1 a needed value missing, -10 bytes that are not
// code page 932.
TEST(AppInfo, ResultsAndTheirMessages) {
    struct Case {
        const char* what;
        const char* content;  // nullptr: no file
        int result;
        const char* messageStart;
    } cases[] = {
        {"no file beside the program", nullptr, 0,
         "アプリケーションの設定ファイル(AppInfo.ini)が見つかりませんでした。\n"},
        {"empty section Application", "[Application]\n[Zaimu]\nAppName=x\n", -1,
         "アプリケーションの設定ファイル(AppInfo.ini)の値を参照できませんでした。\n"},
        {"bytes that are not code page 932", "[Application]\nOEM=\xFF\xFF\n", -10,
         "アプリケーションの設定ファイル(AppInfo.ini)を参照できませんでした。\n"},
        {"no database account anywhere", "[Application]\nOEM=Holmen\n", -1,
         "アプリケーションの設定ファイル(AppInfo.ini)の値を参照できませんでした。\n"},
        {"readable", "[Application]\nOEM=Holmen\n[Database]\nUser=HOLMEN\nPassword=kaikei\n", 1,
         ""},
    };
    // Each case gets a fresh folder, so no file from an earlier case is found.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        if (c.content) {
            dir.write("AppInfo.ini", c.content);
        }
        TAppInfo info;
        const int result = readFrom(dir, info);
        EXPECT_EQ(result, c.result);
        const std::string message = TAppInfoReader::MessageFor(result);
        // rfind with position 0 is a starts-with test; for result 1 the expected start is empty
        // and matches any message.
        EXPECT_EQ(message.rfind(c.messageStart, 0), 0u) << message;
        // Every failing result's message also announces the forced exit.
        if (result != 1) {
            EXPECT_NE(message.find("アプリケーションを強制終了します。"), std::string::npos);
        }
    }
}

// Values that do not parse fall back instead of failing the read: "abc" gives 120, "x" gives 0,
// and OptionBlind=2 leaves the flag off.
TEST(AppInfo, IntegersFlagsAndEdition) {
    TempDir dir;
    dir.write("AppInfo.ini",
              "[Application]\nOEM=kestreldata\nOptionBlind=2\nVerMajorDiff=x\n"
              "[Zaimu]\nDataListCnt=abc\nDataInitFile=acc%d.gbk\n"
              "[Database]\nUser=HOLMEN\nPassword=kaikei\n");
    TAppInfo info;
    ASSERT_EQ(readFrom(dir, info), 1);
    EXPECT_EQ(info.DataListCnt, 120) << "not a number: the default 120";
    EXPECT_EQ(info.VerMajorDiff, 0);
    EXPECT_FALSE(TAppInfoReader::IsPartnerEdition(info)) << "the switch is case-sensitive";
    platform::TFrameworkSettings settings;
    TAppInfoReader::CopyToFramework(info, settings);
    EXPECT_FALSE(settings.OptionBlind) << "only 1 sets the flag";
    // The %d in DataInitFile is filled with 11, 21, 22, 23 and 31, giving five names.
    EXPECT_EQ(settings.InitDataFiles,
              (std::array<std::string, 5>{"acc11.gbk", "acc21.gbk", "acc22.gbk", "acc23.gbk",
                                          "acc31.gbk"}));
    // "kestreldata" failed above and "KestrelData" passes, so the comparison is exact.
    info.OEM = "KestrelData";
    EXPECT_TRUE(TAppInfoReader::IsPartnerEdition(info));
}

TEST(AppInfo, WithoutADatabaseSectionTheInstallationsAccountIsUsed) {
    TempDir dir;
    // User without Password, so the account comes from firebird/account.ini and DbAccountSource
    // records that path.
    dir.write("AppInfo.ini", "[Application]\nOEM=Holmen\n[Database]\nUser=HOLMEN\n");
    dir.write("firebird/account.ini", "[Database]\nUser=ZAIMU\nPassword=sample\n");
    TAppInfo info;
    ASSERT_EQ(readFrom(dir, info), 1);
    EXPECT_EQ(info.DbUser, "ZAIMU");
    EXPECT_EQ(info.DbPassword, "sample");
    EXPECT_EQ(info.DbAccountSource, dir.file("firebird/account.ini")) << "it says where";
    platform::TFrameworkSettings settings;
    TAppInfoReader::CopyToFramework(info, settings);
    EXPECT_EQ(settings.DefaultDbUserName, "ZAIMU");
    EXPECT_EQ(settings.DefaultDbPassword, "sample");

    dir.write("AppInfo.ini", "[Application]\nOEM=Holmen\n[Database]\nUser=A\nPassword=b\n");
    // The same TAppInfo is read again. With both values in AppInfo.ini, that account replaces the
    // earlier one.
    ASSERT_EQ(readFrom(dir, info), 1);
    EXPECT_EQ(info.DbUser, "A") << "the application information comes first";
    EXPECT_EQ(info.DbAccountSource, dir.file("AppInfo.ini"));
}

TEST(AppInfo, TheShippedFileIsComplete) {
    TAppInfo info;
    ASSERT_EQ(TAppInfoReader::Read(std::string(RENDO_SHIPPED_APPINFO_DIR) + "/soranis-rendo", info),
              1);
    platform::TFrameworkSettings settings;
    TAppInfoReader::CopyToFramework(info, settings);
    EXPECT_EQ(settings.AppName, "hmzaimu");
    EXPECT_EQ(settings.HomeDir, "holmenzaimu");
    EXPECT_EQ(settings.DataDefFile, "hmaccdef.fdb");
    EXPECT_EQ(settings.DataFile, "hmacc.fdb");
    EXPECT_EQ(settings.DataIniFile, "hmacc.ini");
    EXPECT_EQ(settings.AppTitle, "Corvale財務");
    EXPECT_EQ(settings.ProductRegKey, "SOFTWARE\\Holmen\\Zaimu");
    EXPECT_EQ(settings.ProductRegWord, "hmzaimu");
    EXPECT_EQ(settings.DefaultDbUserName, "HOLMEN");
    // Only the password's length is checked, never its text.
    EXPECT_EQ(settings.DefaultDbPassword.size(), 6u);
    EXPECT_EQ(settings.DataListCnt, 120);
}
