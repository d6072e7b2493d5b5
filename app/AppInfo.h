#pragma once

#include <string>

#include "platform/FrameworkSettings.h"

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
    // the program so that an installation can change it.
    std::string DbUser, DbPassword;
};

class TAppInfoReader {
public:
    static constexpr int kRead = 1;
    static constexpr int kNotFound = 0;
    static constexpr int kNoOem = -1;
    static constexpr int kReadError = -10;

    // Reads "AppInfo.ini" from the folder of `programFile`: 1 read, 0 not found,
    // -1 the OEM value is empty, -10 the file could not be read.
    static int Read(const std::string& programFile, TAppInfo& info);

    // The message the wizard shows for a result other than 1 ("" for 1).
    static std::string MessageFor(int result);

    // True for the partner edition (OEM exactly "KestrelData").
    static bool IsPartnerEdition(const TAppInfo& info);

    // Copies the values the framework uses into its settings.
    static void CopyToFramework(const TAppInfo& info, platform::TFrameworkSettings& settings);
};

}  // namespace rendo
