#include "export/TComDataExport.h"

#include <array>
#include <cstdio>
#include <iostream>
#include <optional>

#include "export/EDataExportError.h"
#include "export/TIntermediateFileTarget.h"
#include "platform/Cp932.h"
#include "platform/FrameworkSettings.h"
#include "platform/IniError.h"
#include "platform/IniFile.h"
#include "platform/KnownFolders.h"
#include "platform/Paths.h"
#include "platform/RegistryFile.h"
#include "platform/StringUtil.h"

namespace rendo {

namespace {

// The accounting product generation this linkage belongs to: its registry
// sub-key, the lowest product and data version accepted.
constexpr int kMajorVersion = 10;
constexpr const char* kRequiredVersion = "10.0.0";

constexpr const char* kSettingsFileName = "Soranis.ini";

struct PrefixSection {
    std::string_view prefix;
    std::string_view section;
};

// The family of exports that share the linkage settings file, one section each.
constexpr std::array<PrefixSection, 9> kPrefixSections{{
    {"HJ", "HOJINZEI"},
    {"HJ_G", "HOJINZEI_G"},
    {"SY", "SYOUHIZEI"},
    {"UG", "UTIWAKESYO"},
    {"UG_G", "GAIKYOUSYO"},
    {"ST", "SYOTOKUZEI"},
    {"ST_G", "SYOTOKUZEI_G"},
    {"RC", "RENKETUNOUZEI"},
    {"RC_G", "RENKETUNOUZEI_G"},
}};

std::string programFolder() {
    const std::string& configured = platform::frameworkSettings().ProgramDir;
    return configured.empty() ? platform::extractFileDir(platform::KnownFolders::programFile())
                              : configured;
}

std::string yyyymmdd(Date date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::string registryKeyPath(std::string key) {
    while (!key.empty() && (key.back() == '\\' || key.back() == '/')) {
        key.pop_back();
    }
    return key;
}

}  // namespace

TComDataExport::TComDataExport(std::string exportFile, int launchMode) {
    const platform::TFrameworkSettings& settings = platform::frameworkSettings();
    std::string common = platform::KnownFolders::commonAppData(settings.HomeDir);
    if (common.empty()) {
        common = programFolder();
    }
    DataDir = platform::joinPath(platform::withoutTrailingDelimiter(common), settings.HomeDir);
    IniDir = platform::joinPath(DataDir, "ini");
    // The folder is made when the settings are written, not here: a run that
    // makes no file leaves no folder behind.

    ProgramName = ReadProductRegValue(kMajorVersion, "Product");
    ProgramVer = ReadProductRegValue(kMajorVersion, "Version");

    RequiredProgramVer = kRequiredVersion;
    Caption = "所得税のソラニス from " + ProgramName + "（減価償却）";
    ConnectedProgramVer = kRequiredVersion;
    TargetName = "所得税のソラニス（減価償却）";
    BusinessPrefix = "ST_G";
    LaunchMode = launchMode;
    FormatCode = "ST14";
    FormatVersion = 1;
    // Started by hand, the file is made as the annual depreciation schedule.
    FunctionId = LaunchMode != 0 ? LaunchMode : 2;

    DataSelectKind = DataSelectKindOf(BusinessPrefix);
    DataVerMajor = std::to_string(kMajorVersion);

    ExportFile = std::move(exportFile);
    LoadTargetSettings();
}

TComDataExport::~TComDataExport() {
    // The settings name the client and the file of the last run that made a
    // file: a run that made none (cancelled, failed, only a preview) leaves
    // them as they were, so that they never name one client and another
    // client's file.
    if (m_leaveTargetSettings || !m_fileCreated) {
        return;
    }
    try {
        const std::vector<std::string> left = SaveTargetSettings();
        if (!left.empty()) {
            std::cerr << "次の値は連動設定ファイルに正しく記録できない文字 (改行などの制御文字、"
                         "Shift_JIS にない文字) を含むため、記録しませんでした: "
                      << platform::join(left, ", ") << '\n';
        }
    } catch (const std::exception& e) {
        std::cerr << "連動設定ファイルを保存できませんでした。\n" << e.what() << '\n';
    }
}

bool TComDataExport::StorableInSettings(std::string_view text) {
    return platform::IniFile::holdsAsIs(text);
}

std::string TComDataExport::settingsFile() const {
    return platform::joinPath(IniDir, kSettingsFileName);
}

std::string TComDataExport::SettingsSectionOf(std::string_view businessPrefix) {
    for (const PrefixSection& entry : kPrefixSections) {
        if (entry.prefix == businessPrefix) {
            return std::string(entry.section);
        }
    }
    return {};
}

int TComDataExport::DataSelectKindOf(std::string_view businessPrefix) {
    if (businessPrefix.find("ST") != std::string_view::npos) {
        return 2;
    }
    return businessPrefix.find("SY") != std::string_view::npos ? 0 : 1;
}

void TComDataExport::LoadTargetSettings() {
    const std::string section = SettingsSectionOf(BusinessPrefix);
    if (section.empty()) {
        return;
    }
    // A settings folder that could not be made reads like a missing file; it
    // shows only when the settings are written. Anything else under the name
    // (a FIFO, a device) is read, and refused.
    const std::string file = settingsFile();
    std::optional<platform::IniFile> ini;
    if (platform::nameTaken(file)) {
        ini.emplace(file);
    }
    auto read = [&](std::string_view key) {
        return ini ? ini->readString(section, key) : std::string();
    };
    DataSetting = read("DATA");
    KomonsakiName = read("KOMONSAKI");
    // When the tax-return program starts us with a function id, the file it
    // names on the command line is the one it will import.
    if (LaunchMode == 0) {
        ExportFile = read("EXPORTFILE");
        m_createdExportFile = ExportFile;
    }
}

std::vector<std::string> TComDataExport::SaveTargetSettings() const {
    const std::string section = SettingsSectionOf(BusinessPrefix);
    if (section.empty()) {
        return {};
    }
    // A value the file cannot hold as it is (a line break would start a line
    // of its own, a character outside code page 932 would come back as
    // another) is not written: the key keeps what it had.
    // The client and its file go together or not at all.
    std::vector<std::string> left;
    const bool withFile = LaunchMode == 0;
    const bool pairStorable =
        StorableInSettings(KomonsakiName) && (!withFile || StorableInSettings(m_createdExportFile));
    if (!pairStorable) {
        if (withFile) {
            left.push_back("EXPORTFILE");
        }
        left.push_back("KOMONSAKI");
    }
    EnsureFolder(IniDir);
    platform::IniFile ini(settingsFile());
    ini.update([&] {
        if (StorableInSettings(DataSetting)) {
            ini.writeString(section, "DATA", DataSetting);
        } else {
            left.push_back("DATA");
        }
        if (pairStorable) {
            ini.writeString(section, "KOMONSAKI", KomonsakiName);
            if (withFile) {
                ini.writeString(section, "EXPORTFILE", m_createdExportFile);
            }
        }
    });
    return left;
}

std::string TComDataExport::ReadProductRegValue(int majorVersion, std::string_view valueName) {
    const platform::TFrameworkSettings& settings = platform::frameworkSettings();
    const std::string key = registryKeyPath(settings.ProductRegKey);
    if (key.empty()) {
        return {};
    }
    try {
        const platform::RegistryFile registry;
        if (!registry.keyExists(key)) {
            return {};
        }
        char version[16];
        std::snprintf(version, sizeof version, "%.2d", majorVersion);
        const std::string wanted = platform::toLowerAscii(settings.ProductRegWord) + version;
        const std::vector<std::string> subKeys = registry.subKeys(key);
        for (auto it = subKeys.rbegin(); it != subKeys.rend(); ++it) {
            if (platform::toLowerAscii(*it).find(wanted) != std::string::npos) {
                return registry.readString(key + "\\" + *it, valueName).value_or("");
            }
        }
    } catch (const platform::IniError&) {
        // As an unreadable registry key: the product counts as not installed,
        // and the version check refuses to start, naming the file and why.
    }
    return {};
}

bool TComDataExport::EnsureFolder(std::string_view folder) {
    return platform::dirExists(folder) || platform::makeFolder(folder);
}

void TComDataExport::SetSystemNode(TXmlSaveDoc& doc) const {
    doc.SetRootNode("REPORT", "");
    TXmlElement system = doc.AddNode(nullptr, "SYSTEM");
    doc.AddTextNode(system, "GYOUMUPREFIX", FormatCode);
    doc.AddTextNode(system, "VERSION", std::to_string(FormatVersion));
    doc.AddTextNode(system, "FUNCTIONID", std::to_string(FunctionId));
    doc.AddTextNode(system, "CONNECTEDPROGRAMVER", ConnectedProgramVer);
    doc.AddTextNode(system, "PROGRAMNAME", ProgramName);
    doc.AddTextNode(system, "PROGRAMVER", ProgramVer);
}

void TComDataExport::SetBasicNode(TXmlSaveDoc& doc) const {
    const bool st14 = FormatCode == "ST14";
    // Function ids 1 and 3 ask for the blue-return header, 2 and 4 for the
    // depreciation schedule with the dataset's rounding.
    const bool withIncomeKind = st14 && (FunctionId == 1 || FunctionId == 3);
    const bool withRounding = st14 && (FunctionId == 2 || FunctionId == 4);
    if (!withIncomeKind && !withRounding) {
        throw EDataExportError("業務Prefixが条件に加えられていません。",
                               "SetBasicNode(BASICﾉｰﾄﾞを作成)", EDataExportError::kUnknownFormat);
    }
    TXmlElement basic = doc.AddNode(nullptr, "BASIC");
    doc.AddTextNode(basic, "KOMONSAKINAME", KomonsakiName);
    if (withIncomeKind) {
        doc.AddTextNode(basic, "AOSIROKUBUN", "1");
    }
    doc.AddTextNode(basic, "JIGYOUNENDOFROM", yyyymmdd(PeriodFrom));
    doc.AddTextNode(basic, "JIGYOUNENDOTO", yyyymmdd(PeriodTo));
    if (withIncomeKind) {
        doc.AddTextNode(basic, "SYOTOKUSYURUI", std::to_string(SyotokuSyurui));
    } else {
        // The tax-return program numbers the rounding modes its own way:
        // round half is its "3", round up its "2", truncation its "1".
        const char* hasuu = HasuuMode == 1 ? "3" : HasuuMode == 2 ? "2" : "1";
        doc.AddTextNode(basic, "HASUU_SYOUKYAKU", hasuu);
    }
}

std::vector<std::string> TComDataExport::ProtectedFolders() const {
    const platform::TSystemDef& sys = platform::frameworkSettings().Sys;
    std::vector<std::string> folders{DataDir};
    for (const std::string& folder : {sys.SysDataDir, sys.CurrentDataPath}) {
        if (!folder.empty()) {
            folders.push_back(folder);
        }
    }
    return folders;
}

std::string TComDataExport::AcceptedWritePath() const {
    const TIntermediateFileTarget target =
        TIntermediateFileTarget::Check(ExportFile, ProtectedFolders());
    if (!target.Accepted) {
        throw EDataExportError(target.Message, ExportFile, EDataExportError::kTargetRefused);
    }
    return target.WritePath;
}

void TComDataExport::SaveToExportFile(TXmlSaveDoc& doc) {
    doc.SaveToFile(AcceptedWritePath());
    m_createdExportFile = ExportFile;
    m_fileCreated = true;
}

void TComDataExport::StreamToExportFile(TXmlSaveDoc& doc) const {
    doc.StreamTo(AcceptedWritePath());
}

void TComDataExport::TakeDatasetBasics(const TACCINF& basics) {
    KomonsakiName = basics.SHOUGOU;
    FiscalYearNo = basics.NENDO;
    PeriodFrom = basics.KISHU;
    PeriodTo = basics.KIMATU;
    ClosingDay = basics.SIME;
    DataType = basics.DATATYPE;
    CodeType = basics.CODETYPE;
    // Business income unless the individual's data is real estate or farming.
    SyotokuSyurui = 0;
    if (DataType == 2) {
        SyotokuSyurui = CodeType == 2 ? 3 : CodeType == 4 ? 4 : 1;
    }
    HasuuMode = basics.SDAI_HASUU1;
}

TIntermediateFileTarget::TOwner TComDataExport::FileOwner() const {
    return {KomonsakiName, yyyymmdd(PeriodFrom), yyyymmdd(PeriodTo)};
}

}  // namespace rendo
