#include "app/TEnvironment.h"

#include <filesystem>

#include "app/EEnvironmentError.h"
#include "data/TEnvironmentFile.h"
#include "db/FirebirdEnvironment.h"
#include "platform/IniError.h"
#include "platform/IniFile.h"
#include "platform/KnownFolders.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"
#include "platform/SystemInfo.h"

namespace rendo {

using namespace platform;

namespace {

std::string readKey(const std::vector<std::string>& lines, const char* key) {
    return valueOfLine(lines, key).value_or(std::string());
}

}  // namespace

std::string TEnvironment::NoDataFolderMessage(const std::string& displayName) {
    return "アプリケーションの初期化に失敗しました。\n" + displayName +
           "を終了します。\nデータフォルダの取得に失敗しました。";
}

std::string TEnvironment::NotInitialisedMessage(const std::string& displayName) {
    return "アプリケーションの初期設定がおこなわれていないため\n" + displayName + "を終了します。";
}

std::vector<std::string> TEnvironment::DataFolders(const TFrameworkSettings& settings) {
    std::vector<std::string> folders;
    if (settings.DataDir.empty()) {
        return folders;  // before the environment step: no database anywhere
    }
    folders.push_back(settings.DataDir);
    folders.push_back(settings.Sys.SysDataDir);
    try {
        const IniFile file(settings.EnvironmentFile);
        for (const char* section : {"LOCAL", "SERVER"}) {
            folders.push_back(replaceAll(file.readString(section, "SYSDIR"), "\\", "/"));
        }
    } catch (const IniError&) {
        // The environment step read it; a file spoilt since then adds nothing.
    }
    return folders;
}

void TEnvironment::ConfineDatabaseEngine(std::vector<std::string> namedFolders) {
    // A folder named relative to the working folder is attached so.
    for (std::string& folder : namedFolders) {
        std::error_code error;
        if (!folder.empty()) {
            folder = std::filesystem::absolute(folder, error).native();
        }
    }
    db::FirebirdEnvironment::ConfineTo([named = std::move(namedFolders)] {
        std::vector<std::string> folders = DataFolders(frameworkSettings());
        folders.insert(folders.end(), named.begin(), named.end());
        return folders;
    });
}

bool TEnvironment::CreateDefaultEnvironmentFile(const TFrameworkSettings& settings) {
    TFrameworkSettings forFile = settings;
    forFile.Sys.DbHostName.clear();  // stand-alone use names no server
    // Its folder is made with the file, the only one the start writes.
    const std::string folder = extractFileDir(settings.EnvironmentFile);
    if (!folder.empty() && !dirExists(folder)) {
        makeFolder(folder);
    }
    return TEnvironmentFile(settings.EnvironmentFile).writeDefault(forFile);
}

void TEnvironment::Initialise(const std::string& programFile, TFrameworkSettings& s) {
    // The display name is the caller's: the wizard knows it from the start,
    // so that its messages name the program.
    s.ProgramKind = 0;
    s.ConnectMode = 0;
    s.UserName = SystemInfo::userName();
    s.ComputerName = SystemInfo::computerName();
    if (s.ComputerName.empty()) {
        s.ComputerName = "PCNAME-ERROR";
    }

    s.ProgramDir = withoutTrailingDelimiter(extractFileDir(programFile));
    s.RootDir = withoutTrailingDelimiter(extractFileDir(s.ProgramDir));
    s.PrintDir = joinPath(s.RootDir, "print");
    s.HelpDir = joinPath(s.RootDir, "help");
    s.SqlDir = joinPath(s.RootDir, "sql");

    std::string common = KnownFolders::commonAppData(s.HomeDir);
    if (common.empty()) {
        common = s.ProgramDir;
    }
    if (common.empty()) {
        throw EEnvironmentError(NoDataFolderMessage(s.DisplayName));
    }
    s.DataDir = joinPath(withoutTrailingDelimiter(common), s.HomeDir);
    s.IniDir = joinPath(s.DataDir, "ini");
    s.LogDir = joinPath(s.DataDir, "log");
    s.TempDir = joinPath(s.DataDir, "temp");
    const std::string temp = KnownFolders::temp();
    if (dirExists(temp)) {
        s.TemporaryDir = withoutTrailingDelimiter(temp);
    }
    s.SystemDir = KnownFolders::system();
    std::string documents = KnownFolders::documents();
    if (documents.empty()) {
        documents = s.ProgramDir;
    }
    s.DocumentsDir = documents;
    s.DocumentsDataDir = joinPath(documents, s.HomeDir);
    s.ViewerWorkDir = s.TemporaryDir + std::string(1, kPathDelimiter) + s.ViewerDataDir;
    s.Sys.SysDataDir = joinPath(s.DataDir, "data");

    s.Sys.CurrentDataPath.clear();
    s.Sys.DbHostName = s.ComputerName;
    s.Sys.DbUserName = s.DefaultDbUserName;
    s.Sys.DbPassword = s.DefaultDbPassword;

    // No folder is made here: each is made when a file is first written into
    // it, so that a start that is cancelled leaves nothing in the user's
    // folders.

    s.EnvironmentFile = joinPath(s.DataDir, s.AppName + ".ini");
    std::vector<std::string> local;
    try {
        // Something else under its name (a FIFO, a device) is read, and so
        // refused naming the file, rather than taken for a missing file.
        if (!nameTaken(s.EnvironmentFile) && !CreateDefaultEnvironmentFile(s)) {
            throw EEnvironmentError(NotInitialisedMessage(s.DisplayName));
        }
        const TEnvironmentFile file(s.EnvironmentFile);
        local = file.readLocalSection();
        if (trim(join(local, "\n")).empty()) {
            if (!CreateDefaultEnvironmentFile(s)) {
                throw EEnvironmentError(NotInitialisedMessage(s.DisplayName));
            }
            local = file.readLocalSection();
        }
    } catch (const IniError& e) {
        throw EEnvironmentError("アプリケーションの初期化に失敗しました。\n" + s.DisplayName +
                                "を終了します。\n" + e.what());
    }

    s.Sys.DbHostName = readKey(local, "HOSTNAME");
    s.GlobalFlag = toUpperAscii(readKey(local, "GOGLOBAL")) == "YES";
    s.GroupFlag = toUpperAscii(readKey(local, "GROUP")) == "YES";
    // Folders may have been written with the other separator by hand.
    s.Sys.SysDataDir = replaceAll(readKey(local, "SYSDIR"), "\\", "/");
    s.Sys.DbUserName = toUpperAscii(readKey(local, "USER"));
    s.Sys.DbPassword = toLowerAscii(readKey(local, "PASSWORD"));

    // Stand-alone settings: the logon dialog may switch to client/server later.
    s.Sys.DbHostName.clear();
    s.GlobalFlag = false;
    s.ServerFlag = false;
    s.Sys.GroupId = 10000;
}

}  // namespace rendo
