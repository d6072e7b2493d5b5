/*
 * Reads "AppInfo.ini" beside the program into a TAppInfo and passes its values on to the framework
 * settings. Read comes first; its result code becomes the user's message through MessageFor, and
 * CopyToFramework copies a filled TAppInfo into the settings. CopyToFramework also derives the
 * partner flag and builds the numbered initial data file names. An IniError from either file read
 * is caught and turned into -10, so it never reaches the caller.
 */
#include "app/TAppInfoReader.h"

#include <cstdio>

#include "platform/IniError.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

namespace rendo {

using platform::IniFile;

namespace {

// The defaults callers pass here (0, and 120 for DataListCnt) match the initializers in TAppInfo.
int integerOr(const IniFile& ini, const char* section, const char* key, int defaultValue) {
    return ini.readInteger(section, key, defaultValue);
}

// Only the first "%d" is replaced, so "init%d.fdb" with 11 gives "init11.fdb". A format without
// "%d" comes back unchanged, which gives every initial data file the same name.
std::string formatInitFile(const std::string& format, int number) {
    // DataInitFile holds one %d; anything else in it is taken literally.
    const size_t at = format.find("%d");
    if (at == std::string::npos) {
        return format;
    }
    return format.substr(0, at) + std::to_string(number) + format.substr(at + 2);
}

}  // namespace

// Fields are assigned one by one. An early return therefore leaves `info` partly updated, with the
// later fields keeping whatever they held before.
int TAppInfoReader::Read(const std::string& programFile, TAppInfo& info) {
    const std::string path =
        platform::joinPath(platform::extractFileDir(programFile), "AppInfo.ini");
    // A missing file gives 0 without opening anything; a file that exists but cannot be parsed
    // gives -10 through the catch below.
    if (!platform::fileExists(path)) {
        return kNotFound;
    }
    try {
        const IniFile ini(path);
        auto s = [&](const char* section, const char* key) { return ini.readString(section, key); };
        info.OEM = s("Application", "OEM");
        // Only OEM has been assigned at this point. Every other field of `info` still holds its
        // earlier value.
        if (info.OEM.empty()) {
            return kNoOem;
        }
        info.Since = s("Application", "Since");
        info.RegKey = s("Application", "RegKey");
        info.Zeo = s("Application", "Zeo");
        info.ZeoAlias = s("Application", "ZeoAlias");
        info.VerMajorDiff = integerOr(ini, "Application", "VerMajorDiff", 0);
        info.VerMinorDiff = integerOr(ini, "Application", "VerMinorDiff", 0);
        info.VerRevDiff = integerOr(ini, "Application", "VerRevDiff", 0);
        info.VerTest = s("Application", "VerTest");
        info.OptionBlind = integerOr(ini, "Application", "OptionBlind", 0);
        info.OptionURL = s("Application", "OptionURL");
        info.DoviriraBlind = integerOr(ini, "Application", "DoviriraBlind", 0);
        info.WebTessaroServer = s("Application", "WebTessaroServer");
        info.CompanyName = s("Company", "Name");
        info.CompanyZipCode = s("Company", "ZipCode");
        info.CompanyAddr = s("Company", "Addr");
        info.CompanyTEL = s("Company", "TEL");
        info.CompanyFAX = s("Company", "FAX");
        info.CompanyMail = s("Company", "Mail");
        info.CompanyURL = s("Company", "URL");
        info.AppName = s("Zaimu", "AppName");
        info.AppTitle = s("Zaimu", "AppTitle");
        info.AppTitle_CL = s("Zaimu", "AppTitle_CL");
        info.ZaimuRegKey = s("Zaimu", "RegKey");
        info.HomeDir = s("Zaimu", "HomeDir");
        info.ShareDir = s("Zaimu", "ShareDir");
        info.ServerDir = s("Zaimu", "ServerDir");
        info.ServerTempDir = s("Zaimu", "ServerTempDir");
        info.DataDefFile = s("Zaimu", "DataDefFile");
        info.DataFile = s("Zaimu", "DataFile");
        info.DataBackupFile = s("Zaimu", "DataBackupFile");
        info.DataInitFile = s("Zaimu", "DataInitFile");
        info.DataIniFile = s("Zaimu", "DataIniFile");
        info.DataListCnt = integerOr(ini, "Zaimu", "DataListCnt", 120);
        info.VivoduAppTitle = s("VIvodu", "AppTitle");
        info.VivoduDataDir = s("VIvodu", "DataDir");
        info.VivoduWriteDirFmt = s("VIvodu", "WriteDirFmt");
        info.TessaroAppTitle = s("Tessaro", "AppTitle");
        info.TessaroRegKey = s("Tessaro", "RegKey");
        info.TessaroHomeDir = s("Tessaro", "HomeDir");
        info.DoviriraAppTitle = s("Dovirira", "AppTitle");
        info.DoviriraRegKey = s("Dovirira", "RegKey");
        info.DoviriraDataDir = s("Dovirira", "DataDir");
        info.DoviriraDataBackupFile = s("Dovirira", "DataBackupFile");
        info.DataCon = s("Menu", "DataCon");
        info.DataCon01 = s("Menu", "DataCon01");
        info.DataCon02 = s("Menu", "DataCon02");
        info.DataCon03 = s("Menu", "DataCon03");
        info.DataConZeo01 = s("Menu", "DataConZeo01");
        info.DataConZeo02 = s("Menu", "DataConZeo02");
        info.DbUser = s("Database", "User");
        info.DbPassword = s("Database", "Password");
        // Records the file that supplied the account, and is replaced below when the fallback file
        // supplies it instead.
        info.DbAccountSource = path;
        // If either value is empty, both are discarded and both are taken from the account file,
        // so user and password always come from the same file.
        if (info.DbUser.empty() || info.DbPassword.empty()) {
            // The installation's own account, which its database server was
            // set up with, beside the programs in the Firebird root.
            const std::string installed =
                platform::joinPath(platform::extractFileDir(programFile), "firebird/account.ini");
            // An IniError raised while reading this second file also ends in the catch and gives
            // -10.
            const IniFile account(installed);
            info.DbUser = account.readString("Database", "User");
            info.DbPassword = account.readString("Database", "Password");
            info.DbAccountSource = installed;
            // The same code as an empty OEM is reused here, so MessageFor shows the "value could
            // not be referenced" text for both cases.
            if (info.DbUser.empty() || info.DbPassword.empty()) {
                // An empty account would be written into the environment file.
                return kNoOem;
            }
        }
        return kRead;
    } catch (const platform::IniError&) {
        return kReadError;
    }
}

// kReadError, and any code not listed here, falls through to the default message.
std::string TAppInfoReader::MessageFor(int result) {
    switch (result) {
        case kRead:
            return {};
        case kNotFound:
            return "アプリケーションの設定ファイル(AppInfo.ini)が見つかりませんでした。\n"
                   "アプリケーションを強制終了します。";
        case kNoOem:
            return "アプリケーションの設定ファイル(AppInfo.ini)の値を参照できませんでした。\n"
                   "アプリケーションを強制終了します。";
        default:
            return "アプリケーションの設定ファイル(AppInfo.ini)を参照できませんでした。\n"
                   "アプリケーションを強制終了します。";
    }
}

bool TAppInfoReader::IsPartnerEdition(const TAppInfo& info) {
    return info.OEM == "KestrelData";
}

void TAppInfoReader::CopyToFramework(const TAppInfo& info, platform::TFrameworkSettings& settings) {
    settings.CompanyName = info.CompanyName;
    settings.CompanyURL = info.CompanyURL;
    settings.OptionURL = info.OptionURL;
    settings.Since = info.Since;
    settings.AppName = info.AppName;
    settings.AppTitle = info.AppTitle;
    settings.HomeDir = info.HomeDir;
    settings.ShareDir = info.ShareDir;
    settings.ServerDir = info.ServerDir;
    settings.ServerTempDir = info.ServerTempDir;
    settings.DataDefFile = info.DataDefFile;
    settings.DataFile = info.DataFile;
    settings.DataBackupFile = info.DataBackupFile;
    settings.DataIniFile = info.DataIniFile;
    settings.ViewerDataDir = info.VivoduDataDir;
    settings.CompanionHomeDir = info.TessaroHomeDir;
    settings.CashBookDataDir = info.DoviriraDataDir;
    settings.CashBookBackupFile = info.DoviriraDataBackupFile;
    // Only the value exactly 1 enables the option; 0, 2 or -1 all leave it off.
    settings.OptionBlind = info.OptionBlind == 1;
    settings.DataListCnt = info.DataListCnt;
    // Each slot of InitDataFiles gets the DataInitFile format filled with the number at the same
    // position: slot 0 uses 11, and slot 4 uses 31.
    const int initNumbers[] = {11, 21, 22, 23, 31};
    for (size_t i = 0; i < settings.InitDataFiles.size(); ++i) {
        settings.InitDataFiles[i] = formatInitFile(info.DataInitFile, initNumbers[i]);
    }
    // The product key comes from [Application] RegKey and the registration word from [Zaimu]
    // RegKey, which are two separate keys.
    settings.ProductRegKey = info.RegKey;
    settings.ProductRegWord = info.ZaimuRegKey;
    // The comparison is exact and case-sensitive.
    settings.PartnerEdition = IsPartnerEdition(info);
    settings.DefaultDbUserName = info.DbUser;
    settings.DefaultDbPassword = info.DbPassword;
}

}  // namespace rendo
