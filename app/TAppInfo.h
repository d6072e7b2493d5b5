#pragma once

#include <string>

namespace rendo {

// The application information file "AppInfo.ini" beside the program: which
// edition of the accounting product this program belongs to. Read once at
// start-up; the program does not start without it.
struct TAppInfo {
    // [Application]
    std::string OEM, Since, RegKey, Zeo, ZeoAlias;
    int VerMajorDiff = 0, VerMinorDiff = 0, VerRevDiff = 0;
    std::string VerTest;
    int OptionBlind = 0;
    std::string OptionURL;
    int DoviriraBlind = 0;
    // [Company]
    std::string CompanyName, CompanyZipCode, CompanyAddr, CompanyTEL, CompanyFAX, CompanyMail,
        CompanyURL;
    // [Zaimu]
    std::string AppName, AppTitle, AppTitle_CL, ZaimuRegKey, HomeDir, ShareDir, ServerDir,
        ServerTempDir, DataDefFile, DataFile, DataBackupFile, DataInitFile, DataIniFile;
    int DataListCnt = 120;
    // [VIvodu]
    std::string VivoduAppTitle, VivoduDataDir, VivoduWriteDirFmt;
    // [Tessaro]
    std::string TessaroAppTitle, TessaroRegKey, TessaroHomeDir;
    // [Dovirira]
    std::string DoviriraAppTitle, DoviriraRegKey, DoviriraDataDir, DoviriraDataBackupFile;
    // [Menu]
    std::string DataCon, DataCon01, DataCon02, DataCon03, DataConZeo01, DataConZeo02;
    // [Application] WebTessaroServer (read after DoviriraBlind, kept last)
    std::string WebTessaroServer;
    // [Database] the framework's database account, kept here rather than in
    // the program so that an installation can change it. Without it, the
    // account of the installation's Firebird root (firebird/account.ini beside
    // the programs); DbAccountSource names the file it was taken from.
    std::string DbUser, DbPassword;
    std::string DbAccountSource;
};

}  // namespace rendo
