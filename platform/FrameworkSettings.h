#pragma once

#include <array>
#include <string>

namespace rendo::platform {

// Environment values of the logged-on session that the data module reads.
struct TSystemDef {
    int GroupId = 10000;           // group number of the installation
    std::string SysDataDir;        // folder of the system database
    std::string CurrentDataPath;   // folder of the selected dataset
    std::string SelectedListPath;  // the selected dataset's registered path (PASNAME)
    std::string DbHostName;        // database server; empty in stand-alone mode
    std::string DbUserName;
    std::string DbPassword;
    int OperatorCode = 0;  // GroupId * 10000 + login code
    int LoginCode = 0;
    int JobLevel = 0;  // 9: administrator
    int Jimusho = 0;   // 1: the operator may use every dataset
    int Okiniiri = 0;
    bool MyNumberAdmin = false;
    std::string OperatorName;
    std::string ServerWorkDir;  // mode 1: drive of SysDataDir + ServerTempDir
};

// The process-wide settings of the framework: filled by the application
// information copy, the environment step and the logon, read by every layer.
// One record, so that a test can put it back to its built-in state with
// resetFrameworkSettings().
struct TFrameworkSettings {
    // Connection mode: 0 stand-alone (embedded engine), 1 client of a server.
    int ConnectMode = 0;
    TSystemDef Sys;

    // Display name of this program in the framework's dialogs.
    std::string DisplayName;
    int ProgramKind = 0;
    int WindowsMajorVersion = 10;
    std::string UserName;
    std::string ComputerName;

    // Folders (never with a trailing delimiter).
    std::string ProgramDir, RootDir, PrintDir, HelpDir, SqlDir;
    std::string DataDir, IniDir, LogDir, TempDir;
    std::string TemporaryDir;  // the user's TEMP folder; empty when unusable
    std::string SystemDir;
    std::string DocumentsDir, DocumentsDataDir;
    std::string ViewerWorkDir;
    std::string EnvironmentFile;  // the environment settings file

    bool GlobalFlag = false;
    bool GroupFlag = false;
    bool ServerFlag = false;

    // Copied from the application information file; each has a built-in value
    // that holds until the copy.
    std::string CompanyName, CompanyURL, OptionURL, Since;
    std::string AppName = "hmzaimu";
    std::string AppTitle;  // title of the accounting product ([Zaimu] AppTitle)
    std::string HomeDir = "holmenzaimu";
    std::string ShareDir, ServerDir, ServerTempDir;
    std::string DataDefFile = "hmaccdef.fdb";
    std::string DataFile = "hmacc.fdb";
    std::string DataBackupFile = "hmacc.fbk";
    std::string DataIniFile = "hmacc.ini";
    std::string ViewerDataDir, CompanionHomeDir, CashBookDataDir, CashBookBackupFile;
    bool OptionBlind = false;
    int DataListCnt = 120;
    std::array<std::string, 5> InitDataFiles;
    // Registry key of the accounting product and the product word looked for
    // among its sub-keys (handed to the export object).
    std::string ProductRegKey, ProductRegWord;
    bool PartnerEdition = false;
    // The database account used when the environment file names none. It comes
    // from the application information file ([Database] User, Password).
    std::string DefaultDbUserName, DefaultDbPassword;

    // Switches of the operator's system definitions.
    int DataCheckSwitch = 1;    // データ破損チェック区
    int ServerDataPlace = 0;    // サーバのデータの場所
    int FreeDataSelection = 0;  // SYSTEMINI row 20, RESERVE1
    bool AutoShareTransfer = false;
    bool EraDates = false;
};

TFrameworkSettings& frameworkSettings();
void resetFrameworkSettings();

}  // namespace rendo::platform
