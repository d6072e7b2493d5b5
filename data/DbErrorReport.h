#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/DbErrorInfo.h"
#include "platform/MessageDialog.h"

namespace rendo {

class IDbReconnect;

// Every database failure of the framework goes through ReportDbError: it is
// written to the support log "ErrFbAccess" in the log folder (".log" collects
// every report, ".txt" holds the last one), explained to the operator, and
// after a lost network connection both databases are connected again. When the
// server can no longer be trusted (internal consistency failure, connection
// that cannot be restored) the reporter enters its fatal state: one message,
// the application is asked to terminate, every later report is skipped.
//
// `message` is the operator's message (empty: only the log is written);
// `reconnect` asks for the reconnection after a network failure. Errors while
// writing the log (std::system_error) propagate to the caller.
void ReportDbError(const DbErrorInfo& error, std::string_view context, std::string_view message,
                   bool reconnect);

// "データサーバー (<host>) との接続が切断されました。" and a line break when the
// program works through a data server; "" in stand-alone mode.
std::string ServerLostLine();

// One box with the message and, when given, "[詳細情報]" and the details.
// Nothing is shown when both are empty, nor in the fatal state.
void ShowErrorDetails(std::string_view message, std::string_view details, platform::MsgType kind);

// The older report: an error box with the codes and the description, the
// same text with the installation's particulars written to "FB_ERROR.TXT"
// (last report) and appended to "FB_ERROR.LOG" in the parent folder of the
// program folder. With `statementLines` the error's own message is replaced
// by those lines (for example the statement that failed).
void ReportDbErrorOld(const DbErrorInfo& error, std::string_view message,
                      const std::vector<std::string>* statementLines = nullptr);

// One box with each comma-separated part of the text on a line of its own;
// at most 51 lines, the last one keeping whatever text remains.
void ShowCommaMessage(std::string_view text, platform::MsgType kind);

// The data module registers itself here; nullptr while there is none.
// Returns the one it replaces.
IDbReconnect* setDbReconnect(IDbReconnect* dataModule);

bool dbErrorFatal();
// Clears the fatal state (tests; it otherwise lasts until the process ends).
void resetDbErrorState();

}  // namespace rendo
