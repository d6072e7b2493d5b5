#include "data/TLogonService.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "data/DbErrorReport.h"
#include "data/FbErrorText.h"
#include "data/TDM.h"
#include "data/TDataServerAdvice.h"
#include "data/TOwnTransaction.h"
#include "db/FbError.h"
#include "db/Query.h"
#include "platform/IniFile.h"
#include "platform/MessageDialog.h"
#include "platform/StringUtil.h"

namespace rendo {

using platform::frameworkSettings;
using platform::MsgType;
using platform::showMessage;

namespace {

// The procedure's answer for a logon record that a concurrent logon held.
constexpr int kConcurrentWrite = -5;
// Tries of one logon before it gives up, with a wait that grows (and differs
// between processes, so that they do not meet again): about 6 s in all.
constexpr int kLogonAttempts = 12;
std::chrono::milliseconds retryDelay(int attempt) {
    static thread_local std::minstd_rand random(static_cast<unsigned>(::getpid()));
    const int base = std::min(50 * attempt, 800);
    return std::chrono::milliseconds(base + static_cast<int>(random() % 100));
}
constexpr const char* kConcurrentLogons =
    "同じオペレータのログインが同時に行われているため、ログインできませんでした。\n"
    "しばらくしてから、もう一度ログインして下さい。";
// The program generation that the logon procedure is told.
constexpr int kAppVersion = 2;
// The longest operator code the logon takes.
constexpr std::size_t kCodeDigits = 9;

constexpr const char* kSettingsFailed = "iniファイルよりデータベース情報の取得に失敗しました。";
constexpr const char* kWrongCode =
    "コードまたはパスワードが違います。\n正しいコードまたはパスワードを入力して下さい。";
constexpr const char* kNoHost = "データサーバーのコンピュータ名が設定されていません。\n";
constexpr const char* kNoDataFolder = "データサーバー上のデータパスが設定されていません。\n";
constexpr const char* kUseSettingsButton =
    "[サーバー設定]ボタンを押して正しい情報を入力して下さい。";
constexpr const char* kConnectFailed = "財務システムデータベースの接続処理に失敗しました。";
constexpr const char* kExceptionHeading = "[例外内容]";
constexpr const char* kLogonReasons = "ログイン処理に失敗しました。以下の理由が考えられます。";
constexpr const char* kTooManyFailures =
    "パスワードの誤りが続いたため、しばらくの間ログインできません。\n"
    "少し時間をおいてから、もう一度ログインして下さい。";
constexpr const char* kAlreadyLoggedOn =
    "指定したユーザーは既にシステムへログインしているため、ログインできませんでした。";

const std::vector<std::string> kStandAloneReasons{
    "１）データファイルが見つからない。",
    "２）別のプロセスがデータファイルを使用中。",
};
const std::vector<std::string> kClientReasons{
    "１）サーバー上でFireBirdサービスが起動しているか確認して下さい。",
    "２）ログイン画面の[サーバー設定]ボタンを押して正しい情報が設定されているか確認して下さい。",
    "３）Windowsファイヤーウォール(市販のセキュリティソフト含む)が有効の場合は、"
    "このアプリケーションがサーバーと通信できる状態か確認して下さい。",
};

std::string logonFailedText() {
    return "ログイン処理に失敗しました。\n" + frameworkSettings().DisplayName + "を終了します。";
}

// Digits only, as the code field takes them.
bool isOperatorCode(std::string_view code) {
    return !code.empty() && code.size() <= kCodeDigits &&
           code.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

void TLogonService::LoadModeSettings(const TEnvironmentFile& file, int mode,
                                     platform::TFrameworkSettings& settings) {
    const platform::IniFile ini(file.path());
    const char* section = mode == 1 ? "SERVER" : "LOCAL";
    settings.Sys.DbHostName = ini.readString(section, "HOSTNAME");
    settings.GlobalFlag =
        platform::equalsIgnoreCase(ini.readString(section, "GOGLOBAL", "NO"), "YES");
    settings.Sys.SysDataDir = platform::replaceAll(ini.readString(section, "SYSDIR"), "\\", "/");
    settings.Sys.DbUserName =
        platform::toUpperAscii(ini.readString(section, "USER", settings.DefaultDbUserName));
    settings.Sys.DbPassword =
        platform::toLowerAscii(ini.readString(section, "PASSWORD", settings.DefaultDbPassword));
    settings.GroupFlag = false;
    settings.ServerFlag = false;
}

TLogonResult TLogonService::Logon(int mode, std::string_view operatorCode,
                                  std::string_view password) {
    auto& settings = frameworkSettings();
    settings.ConnectMode = mode == 1 ? 1 : 0;
    try {
        LoadModeSettings(m_environmentFile, settings.ConnectMode, settings);
    } catch (const std::exception&) {
        showMessage(kSettingsFailed, MsgType::Error);
        return TLogonResult::SettingsUnreadable;
    }
    // Codes up to 9 are never given to operators; they are refused here,
    // before the database is asked.
    const std::string code = platform::trim(operatorCode);
    if (!isOperatorCode(code) || std::stoi(code) <= 9) {
        showMessage(kWrongCode, MsgType::Warning);
        return TLogonResult::BadCode;
    }
    if (settings.ConnectMode == 1) {
        if (platform::trim(settings.Sys.DbHostName).empty()) {
            showMessage(std::string(kNoHost) + kUseSettingsButton, MsgType::Warning);
            return TLogonResult::NoHost;
        }
        if (platform::trim(settings.Sys.SysDataDir).empty()) {
            showMessage(std::string(kNoDataFolder) + kUseSettingsButton, MsgType::Warning);
            return TLogonResult::NoDataFolder;
        }
    }
    if (const TLogonResult connected = connectSystemDatabase(settings.ConnectMode);
        connected != TLogonResult::LoggedOn) {
        return connected;
    }

    TOwnTransaction own(m_dm.IBTransactionDEF());
    // Set once the procedure has written the logon record: from then on every
    // way out but success removes it, or the operator would stay "logged on".
    bool recorded = false;
    try {
        settings.Sys.OperatorCode = 0;
        int num = kConcurrentWrite;
        int loginCode = 0;
        int jobLevel = 0;
        // Several logons of one operator at once (a script starting exports
        // side by side) write the same logon record: all but one meet a lock
        // conflict or a deadlock, roll back and try again a little later.
        for (int attempt = 0; num == kConcurrentWrite; ++attempt) {
            if (attempt == kLogonAttempts) {
                showMessage(kConcurrentLogons, MsgType::Error);
                return TLogonResult::Failed;
            }
            if (attempt > 0) {
                std::this_thread::sleep_for(retryDelay(attempt));
            }
            own.begin();
            try {
                num = callLogonProcedure(code, password, loginCode, jobLevel);
            } catch (const db::FbError& error) {
                if (!error.isWriteConflict()) {
                    throw;
                }
                num = kConcurrentWrite;
            }
            if (num == kConcurrentWrite) {
                own.rollback();
            }
        }
        own.commit();
        switch (num) {
            case 0:
            case 1:
                break;
            case -1:
                showMessage(kWrongCode, MsgType::Warning);
                return TLogonResult::WrongPassword;
            case -3:
                showMessage(kAlreadyLoggedOn, MsgType::Warning);
                return TLogonResult::AlreadyLoggedOn;
            case -4:
                showMessage(kTooManyFailures, MsgType::Warning);
                return TLogonResult::TooManyFailures;
            default:
                return TLogonResult::Refused;
        }
        settings.Sys.OperatorCode = settings.Sys.GroupId * 10000 + loginCode;
        recorded = true;
        settings.Sys.LoginCode = loginCode;
        settings.Sys.JobLevel = jobLevel;
        readOperator(loginCode);
        if (settings.ConnectMode == 1 && !settings.ServerTempDir.empty()) {
            // The server's work folder on the drive of its data folder: on
            // Linux the one root.
            const std::string temp = platform::replaceAll(settings.ServerTempDir, "\\", "/");
            settings.Sys.ServerWorkDir = platform::startsWith(temp, "/") ? temp : "/" + temp;
        } else {
            settings.Sys.ServerWorkDir.clear();
        }
        m_environmentFile.writeConnectMode(settings.ConnectMode);
        return TLogonResult::LoggedOn;
    } catch (const db::FbError& error) {
        own.rollback();
        ReportDbError(error, "TLogonBox.OKBtnClick", {}, false);
        // A server lost in the middle of the logon is named, not left to a
        // bare failure.
        showMessage(
            (error.isConnectionLost() ? ServerLostLine() : std::string()) + logonFailedText(),
            MsgType::Error);
    } catch (const std::exception& error) {
        own.rollback();
        ShowErrorDetails(logonFailedText(), error.what(), MsgType::Error);
    }
    if (recorded) {
        m_dm.DeleteLogonInfo();
        settings.Sys.OperatorCode = 0;
    }
    return TLogonResult::Failed;
}

int TLogonService::callLogonProcedure(const std::string& code, std::string_view password,
                                      int& loginCode, int& jobLevel) {
    const auto& settings = frameworkSettings();
    db::Query q(m_dm.IBDatabaseDEF(), m_dm.IBTransactionDEF());
    q.setSql(
        "SELECT NUM,LOGINCODE,JOBLEVEL FROM "
        "LOGONUSERTEST(:PCNAME,:GROUPID,:OPCODE,:APPVERSION,:PASWORD)");
    q.param("PCNAME").setString(settings.ComputerName.empty() ? "PCNAME-ERROR"
                                                              : settings.ComputerName);
    q.param("GROUPID").setInt(settings.Sys.GroupId);
    q.param("OPCODE").setInt(std::stoi(code));
    q.param("APPVERSION").setInt(kAppVersion);
    q.param("PASWORD").setString(password);
    q.open();
    loginCode = q.field("LOGINCODE").asInt();
    jobLevel = q.field("JOBLEVEL").asInt();
    return q.field("NUM").asInt();
}

TLogonResult TLogonService::connectSystemDatabase(int mode) {
    m_dm.IBDatabaseDEF().letGo();
    std::vector<std::string> lines;
    try {
        if (m_dm.fnAccDefConnected({}, false)) {
            return TLogonResult::LoggedOn;
        }
        lines = {kConnectFailed};
    } catch (const db::FbError& error) {
        if (error.isFileUnreachable() || error.isConnectionLost()) {
            lines = {kLogonReasons};
            const auto& reasons = mode == 1 ? kClientReasons : kStandAloneReasons;
            for (const std::string& reason : reasons) {
                lines.push_back(
                    TDataServerAdvice::Line(reason, frameworkSettings().Sys.DbHostName));
            }
        } else {
            lines = {kConnectFailed, kExceptionHeading,
                     "(IBXエラーコード:" + std::to_string(error.status()) + ") " +
                         GetFbErrorText(error.status(), error.sqlCode())};
        }
    } catch (const std::exception& error) {
        lines = {kConnectFailed, kExceptionHeading, error.what()};
    }
    showMessage(platform::join(lines, "\n"), MsgType::Error);
    return TLogonResult::ConnectFailed;
}

void TLogonService::readOperator(int loginCode) {
    auto& sys = frameworkSettings().Sys;
    db::Database& system = m_dm.IBDatabaseDEF();
    db::Transaction& transaction = m_dm.IBTransactionDEF();
    sys.OperatorName.clear();
    sys.Jimusho = 0;
    sys.Okiniiri = 0;
    sys.MyNumberAdmin = false;
    // Both reads are optional: an operator whose row cannot be read logs on
    // with no name and no special rights. They share one transaction (a
    // failed statement leaves it usable), a start and a commit fewer.
    TOwnTransaction own(transaction);
    try {
        own.begin();
    } catch (const std::exception&) {
        return;
    }
    try {
        db::Query q(system, transaction);
        q.setSql(
            "SELECT OPNAME,JIMUSHO,OKINIIRI FROM OPERATOR\n"
            "WHERE GROUPID=:GROUPID\n"
            "AND OPCODE=:OPCODE");
        q.param("GROUPID").setInt(sys.GroupId);
        q.param("OPCODE").setInt(loginCode);
        q.open();
        sys.OperatorName = q.field("OPNAME").asString();
        sys.Jimusho = q.field("JIMUSHO").asInt();
        sys.Okiniiri = q.field("OKINIIRI").asInt();
        q.close();
    } catch (const std::exception&) {
        sys.OperatorName.clear();
        sys.Jimusho = 0;
    }
    try {
        db::Query q(system, transaction);
        q.setSql(
            "SELECT MYNUMBER_ADM FROM OPERATOR\n"
            "WHERE (GROUPID=:GROUPID) AND (OPCODE=:OPCODE)");
        q.param("GROUPID").setInt(sys.GroupId);
        q.param("OPCODE").setInt(loginCode);
        q.open();
        sys.MyNumberAdmin = q.field("MYNUMBER_ADM").asInt() == 1;
        q.close();
    } catch (const std::exception&) {
        sys.MyNumberAdmin = false;
    }
    try {
        own.commit();
    } catch (const std::exception&) {
        // What a transaction that could not end read is not relied upon.
        own.rollback();
        sys.OperatorName.clear();
        sys.Jimusho = 0;
        sys.MyNumberAdmin = false;
    }
}

}  // namespace rendo
