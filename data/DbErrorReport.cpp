#include "data/DbErrorReport.h"

#include <algorithm>
#include <exception>
#include <system_error>

#include "data/AppTermination.h"
#include "data/FbErrorText.h"
#include "data/IDbReconnect.h"
#include "db/FbError.h"
#include "platform/AtomicFile.h"
#include "platform/Cp932.h"
#include "platform/EncodingError.h"
#include "platform/FrameworkSettings.h"
#include "platform/LocalTime.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"

namespace rendo {

using platform::frameworkSettings;
using platform::MsgButtons;
using platform::MsgType;

namespace {

constexpr int kInternalConsistencyCheck = 335544333;
constexpr int kCloseAttempts = 5;
constexpr std::size_t kCommaMessageLines = 51;

constexpr const char* kSupportLogName = "ErrFbAccess";
constexpr const char* kOldReportText = "FB_ERROR.TXT";
constexpr const char* kOldReportLog = "FB_ERROR.LOG";

// This program never registers a serial; the field stays so that the line has
// the same shape as in every program of the framework.
constexpr const char* kSerialText = "";

constexpr const char* kRestartNotice =
    "\n\n[OK]ボタンを押すとアプリケーションの終了処理に入ります。"
    "（[OK]後、何回かメッセージが表示される場合があります）\n"
    "アプリケーションが終了しましたら再起動して下さい。\n";
constexpr const char* kStandAloneNotice =
    "\n※注意 共有サーバーのデータ利用時は自動保管されません。\n";
constexpr const char* kNetworkLost =
    "何らかの原因でネットワークが物理的に切断されている か "
    "Firebirdサービス(RDBMS)との通信が切断されました。";

struct ReporterState {
    bool fatal = false;
    bool reconnecting = false;
    IDbReconnect* dataModule = nullptr;
};

ReporterState& state() {
    static ReporterState s;
    return s;
}

std::string datasetDatabaseName() {
    IDbReconnect* dm = state().dataModule;
    return dm ? dm->datasetDatabaseName() : std::string();
}

std::string dataVersionText() {
    IDbReconnect* dm = state().dataModule;
    return dm ? dm->dataVersionText() : std::string();
}

// Each report is exactly two lines of the support log, so a field that
// carries line breaks (a Firebird message usually does) is put on one line.
std::string oneLine(std::string_view text) {
    return platform::join(platform::splitLines(text), " ");
}

// A log must never carry the database password: neither the account's
// password itself nor a parameter line "password=..." that found its way into
// a message.
std::string withoutPasswords(std::string text) {
    const std::string& password = frameworkSettings().Sys.DbPassword;
    if (!password.empty()) {
        text = platform::replaceAll(text, password, "****");
    }
    const std::string key = "password=";
    std::size_t pos = 0;
    while ((pos = platform::toLowerAscii(text).find(key, pos)) != std::string::npos) {
        const std::size_t start = pos + key.size();
        std::size_t end = text.find_first_of(" \t\r\n,;\"'", start);
        if (end == std::string::npos) {
            end = text.size();
        }
        text.replace(start, end - start, "****");
        pos = start + 4;
    }
    return text;
}

std::size_t utf8SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF7) {
        return 4;
    }
    if (lead >= 0xE0) {
        return lead <= 0xEF ? 3 : 1;
    }
    return lead >= 0xC0 ? 2 : 1;
}

// The logs are code page 932. A character that has no place there (a file
// name in another script inside an I/O error, say) becomes '?', rather than
// costing the support staff the whole report.
std::string logBytes(std::string_view utf8) {
    try {
        return platform::utf8ToCp932(utf8);
    } catch (const platform::EncodingError&) {
    }
    std::string bytes;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t length =
            std::min(utf8SequenceLength(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
        try {
            bytes += platform::utf8ToCp932(utf8.substr(i, length));
        } catch (const platform::EncodingError&) {
            bytes += '?';
        }
        i += length;
    }
    return bytes;
}

// A report is never written to whatever folder the process happens to run in.
const std::string& knownFolder(const std::string& folder) {
    if (folder.empty()) {
        throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory),
                                "the folder for the error report is not known");
    }
    return folder;
}

void writeSupportLog(const DbErrorInfo& error, std::string_view context,
                     const std::string& description) {
    const auto& settings = frameworkSettings();
    std::string lines;
    lines += platform::localTimeText("%Y/%m/%d %H:%M:%S") + "," + settings.ComputerName + "," +
             std::to_string(settings.Sys.OperatorCode) + ",Serial=" + kSerialText +
             ",AppVer=" + RENDO_APP_VERSION + ",DBName=" + settings.Sys.DbHostName + ":" +
             oneLine(datasetDatabaseName()) + ",DataVer=" + oneLine(dataVersionText()) + "\n";
    lines += "Error=" + oneLine(context) + " [" + std::to_string(error.status) + "] (" +
             std::to_string(error.sqlCode) + ") " + oneLine(description) + "," +
             oneLine(error.text) + "\n";
    const std::string bytes = logBytes(withoutPasswords(lines));
    const std::string& folder = knownFolder(frameworkSettings().LogDir);
    // Made with its first report, not at every start.
    if (!platform::dirExists(folder)) {
        platform::makeFolder(folder);
    }
    platform::appendFileAtomically(
        platform::joinPath(folder, std::string(kSupportLogName) + ".log"), bytes);
    platform::writeFileAtomically(platform::joinPath(folder, std::string(kSupportLogName) + ".txt"),
                                  bytes);
}

void enterFatalState(std::string text) {
    state().fatal = true;
    if (frameworkSettings().ConnectMode == 0) {
        text += kStandAloneNotice;
    }
    platform::showMessage(text, MsgType::Error, MsgButtons::Ok);
    requestTermination();
}

// A failed step of the reconnection counts as "could not be restored", also
// when the data module lets an exception out.
template <typename Step>
bool attempt(Step step) {
    try {
        return step();
    } catch (const std::exception&) {
        return false;
    }
}

// Forces one connection closed (at most five attempts) and opens it again.
template <typename Connected, typename ForceClose, typename Reopen>
bool closeAndReopen(Connected connected, ForceClose forceClose, Reopen reopen) {
    for (int i = 0; i < kCloseAttempts && attempt(connected); ++i) {
        attempt([&] {
            forceClose();
            return true;
        });
    }
    return !attempt(connected) && attempt(reopen);
}

// True when both connections are back (or there was nothing to restore).
bool restoreConnections() {
    ReporterState& s = state();
    if (s.dataModule == nullptr) {
        return true;
    }
    // Connecting again reports its own failure, with the reconnect flag; that
    // report must not start a second reconnection inside this one. The
    // outcome of this one decides.
    if (s.reconnecting) {
        return true;
    }
    struct Reconnecting {
        explicit Reconnecting(bool& flag) : m_flag(flag) { m_flag = true; }
        ~Reconnecting() { m_flag = false; }
        bool& m_flag;
    } guard(s.reconnecting);
    IDbReconnect& dm = *s.dataModule;
    return closeAndReopen([&] { return dm.systemConnected(); }, [&] { dm.forceCloseSystem(); },
                          [&] { return dm.reconnectSystem(); }) &&
           closeAndReopen([&] { return dm.datasetConnected(); }, [&] { dm.forceCloseDataset(); },
                          // No dataset chosen yet: nothing to open again.
                          [&] { return !dm.datasetHasParams() || dm.reconnectDataset(); });
}

}  // namespace

std::string ServerLostLine() {
    const auto& settings = frameworkSettings();
    if (settings.ConnectMode != 1 || settings.Sys.DbHostName.empty()) {
        return {};
    }
    return "データサーバー (" + settings.Sys.DbHostName + ") との接続が切断されました。\n";
}

void ReportDbError(const DbErrorInfo& error, std::string_view context, std::string_view message,
                   bool reconnect) {
    if (state().fatal) {
        return;
    }
    const std::string description = GetFbErrorText(error.status, error.sqlCode);
    writeSupportLog(error, context, description);
    // A step of the reconnection that fails is only logged: whether the
    // connections came back decides what the operator hears.
    if (state().reconnecting) {
        return;
    }

    if (error.status == kInternalConsistencyCheck) {
        enterFatalState(description + kRestartNotice);
        return;
    }
    if (db::FbError::IsConnectionLost(error.status)) {
        if (reconnect && !restoreConnections()) {
            enterFatalState(ServerLostLine() + kNetworkLost + kRestartNotice);
        }
        return;
    }
    if (!message.empty()) {
        ShowErrorDetails(message,
                         "IBXエラーコード:" + std::to_string(error.status) + "\n" + error.text +
                             "\n" + description,
                         MsgType::Error);
    }
}

void ShowErrorDetails(std::string_view message, std::string_view details, MsgType kind) {
    // After the fatal message every step on the way out fails for the same
    // reason (a connection that is gone); the operator has been told.
    if ((message.empty() && details.empty()) || state().fatal) {
        return;
    }
    std::string text(message);
    if (!details.empty()) {
        text += "\n\n[詳細情報]\n";
        text += details;
    }
    platform::showMessage(text, kind, MsgButtons::Ok);
}

void ReportDbErrorOld(const DbErrorInfo& error, std::string_view message,
                      const std::vector<std::string>* statementLines) {
    const auto& settings = frameworkSettings();
    std::string text(message);
    text += "\n";
    text += "ErrCode<" + std::to_string(error.status) + ">  SQLCODE<" +
            std::to_string(error.sqlCode) + ">\n";
    if (statementLines == nullptr) {
        text += error.text + "\n";
    } else {
        for (const std::string& line : *statementLines) {
            text += line + "\n";
        }
    }
    text += GetFbErrorText(error.status, error.sqlCode) + "\n";
    platform::showMessage(text, MsgType::Error, MsgButtons::Ok);

    text += std::string("PG_VERSION[") + RENDO_APP_VERSION + "]\n";
    text += "DB_VERSION[" + dataVersionText() + "]\n";
    text += std::string("Serial[") + kSerialText + "]\n";
    text += "Server[" + settings.Sys.DbHostName + "]\n";
    text += "DatabaseName[" + datasetDatabaseName() + "]\n";
    text += platform::localTimeText("%Y/%m/%d %H:%M:%S") + "\n";
    text += settings.ComputerName + "\n";
    text += std::to_string(settings.Sys.OperatorCode) + "\n";
    const std::string bytes = logBytes(withoutPasswords(text));
    const std::string& folder = knownFolder(settings.RootDir);
    platform::writeFileAtomically(platform::joinPath(folder, kOldReportText), bytes);
    platform::appendFileAtomically(platform::joinPath(folder, kOldReportLog), bytes);
}

void ShowCommaMessage(std::string_view text, MsgType kind) {
    std::vector<std::string> parts = platform::split(text, ',');
    if (parts.size() > kCommaMessageLines) {
        std::vector<std::string> rest(parts.begin() + kCommaMessageLines - 1, parts.end());
        parts.resize(kCommaMessageLines - 1);
        parts.push_back(platform::join(rest, ","));
    }
    platform::showMessage(platform::join(parts, "\n"), kind, MsgButtons::Ok);
}

IDbReconnect* setDbReconnect(IDbReconnect* dataModule) {
    IDbReconnect* previous = state().dataModule;
    state().dataModule = dataModule;
    return previous;
}

bool dbErrorFatal() {
    return state().fatal;
}

void resetDbErrorState() {
    state().fatal = false;
    state().reconnecting = false;
}

}  // namespace rendo
