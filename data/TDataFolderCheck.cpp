/*
 * Decides whether a dataset folder may be selected. DatasetState reads a dataset's state through
 * TDataInfomation and, when asked, shows the state window for a state that refuses. CheckFolder
 * combines that state with a check that the database exists, giving one result code. The
 * constructor wraps the data module's data-check hook, so that each verification writes its folder
 * and whether it found damage into the shared record m_last. DamageFound consults that record, and
 * the destructor puts the previous hook back.
 */
#include "data/TDataFolderCheck.h"

#include <cstdio>

#include "data/DbErrorReport.h"
#include "data/TDM.h"
#include "data/TDataStateBox.h"
#include "platform/FrameworkSettings.h"
#include "platform/MessageDialog.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"

namespace rendo {

using platform::frameworkSettings;

namespace {

constexpr const char* kRestartHint =
    "前回、異常終了した場合は情報ボタンを押してデータの状態をクリアして下さい。";

// A folder text without its blanks, full-width blanks included.
bool blankFolder(std::string_view folder) {
    // Full-width blanks are removed before trimming, so a folder text made only of such blanks
    // also counts as blank.
    return platform::trim(platform::replaceAll(folder, "　", "")).empty();
}

}  // namespace

TDataFolderCheck::TDataFolderCheck(TDM& dm, TDataInfomation& info) : m_dm(dm), m_info(info) {
    // With no previous hook nothing is wrapped, m_last keeps damaged false, and DamageFound never
    // reports damage.
    m_previousHook = m_dm.DataCheckHook;
    if (m_previousHook) {
        // The lambda holds its own copy of the shared pointer, so the record it writes stays alive
        // for as long as the hook does.
        m_dm.DataCheckHook = [previous = m_previousHook, last = m_last](
                                 const std::string& host, const std::string& folder, int quiet) {
            *last = TVerification{folder, false};
            const int result = previous(host, folder, quiet);
            // A hook result of 0 counts as damage, the same rule RunDataCheck applies.
            last->damaged = result == 0;
            return result;
        };
    }
}

TDataFolderCheck::~TDataFolderCheck() {
    if (m_previousHook) {
        m_dm.DataCheckHook = m_previousHook;
    }
}

int TDataFolderCheck::LoginCode(int operatorCode) {
    // For example, GroupId 3 gives 30000, and operator code 30012 gives login 12. A zero or
    // negative value in either one returns the code unchanged.
    const int group = frameworkSettings().Sys.GroupId * 10000;
    return operatorCode > 0 && group > 0 ? operatorCode % group : operatorCode;
}

bool TDataFolderCheck::Accepted(int status) {
    // Only a closed dataset is accepted, except in ConnectMode 1, which also accepts one in use.
    return status == TDataInfomation::kClosed ||
           (frameworkSettings().ConnectMode == 1 && status == TDataInfomation::kInUse);
}

void TDataFolderCheck::ShowRefusedState(std::string_view folder, const TDataInfomationRec& rec) {
    TDataStateBoxRequest request;
    const int login = LoginCode(rec.OPCODE);
    request.lines = {{"【データフォルダ】", std::string(folder)},
                     {"【オペレータ】", login > 0 ? std::to_string(login) : std::string()},
                     {"【オペレータ名】", rec.OPERATOR}};
    // snprintf cuts a longer message to fit the 256-byte buffer.
    char text[256];
    std::snprintf(text, sizeof text, "このデータは%sのため処理が行えません。",
                  TDataInfomation::StatusName(rec.STATUS).c_str());
    request.text = text;
    if (rec.STATUS == TDataInfomation::kInUse) {
        request.text += std::string("\n") + kRestartHint;
    }
    ShowDataStateBox(request);
}

int TDataFolderCheck::DatasetState(std::string_view folder, bool warn, bool box) {
    TDataInfomationRec rec;
    return DatasetState(folder, warn, box, rec);
}

int TDataFolderCheck::DatasetState(std::string_view folder, bool warn, bool box,
                                   TDataInfomationRec& rec) {
    const auto& settings = frameworkSettings();
    // The record is reset first, so an early return leaves it empty.
    rec = TDataInfomationRec();
    const std::string database = platform::joinPath(m_info.AccessPath(folder), settings.DataFile);
    if (!m_dm.OpFileExists(database, settings.ConnectMode)) {
        // A server that is gone has not said that the folder is empty: the
        // fatal message that it is gone stands alone.
        if (warn && !dbErrorFatal()) {
            platform::showMessage(kNoDatasetHere, platform::MsgType::Warning);
            return 0;
        }
        // A missing database gives 1 silently without warn. With warn it gives 0, and the message
        // appears only when no fatal database error has been reported.
        return warn ? 0 : 1;
    }
    if (!m_info.ReadIniFile(m_dm, settings.Sys.DbHostName, folder, rec)) {
        // Information that cannot be read is no state a dataset may be taken in.
        rec.STATUS = TDataInfomation::kNeverOpened;
    }
    const int status = rec.STATUS;
    // Never-opened and damaged states return without the window; the caller deals with them.
    if (!box || status == TDataInfomation::kNeverOpened || status == TDataInfomation::kDamaged ||
        Accepted(status)) {
        return status;
    }
    ShowRefusedState(folder, rec);
    return status;
}

int TDataFolderCheck::CheckFolder(std::string_view folder) {
    const auto& settings = frameworkSettings();
    if (blankFolder(folder)) {
        return kRefused;
    }
    *m_last = TVerification();
    const int status = DatasetState(folder, true, true);
    if (!Accepted(status)) {
        // A refused state becomes kDamaged only when the hook found damage in this same folder
        // meanwhile.
        return DamageFound(folder) ? kDamaged : kRefused;
    }
    const std::string database = platform::joinPath(m_info.AccessPath(folder), settings.DataFile);
    // In ConnectMode 0 the database file is looked for locally; otherwise the server is asked
    // through ServerFileOperation.
    if (settings.ConnectMode == 0) {
        return platform::fileExists(database) ? kDataPresent : kNoData;
    }
    if (m_dm.ServerFileOperation("FExist", database, {})) {
        return kDataPresent;
    }
    if (!dbErrorFatal()) {
        platform::showMessage(kNoDatasetHere, platform::MsgType::Warning);
    }
    return kRefused;
}

bool TDataFolderCheck::DamageFound(std::string_view folder) const {
    // The folders are compared ignoring case and any trailing delimiter, so "/d/A/" matches
    // "/d/a".
    return m_last->damaged &&
           platform::equalsIgnoreCase(platform::withoutTrailingDelimiter(m_last->folder),
                                      platform::withoutTrailingDelimiter(folder));
}

bool TDataFolderCheck::RunDataCheck(std::string_view folder, bool quiet) {
    // The result is inverted from the hook's return: 0 from the hook means damage.
    return m_dm.CallDataCheckHook(frameworkSettings().Sys.DbHostName, folder, 1, quiet ? 1 : 0) ==
           0;
}

}  // namespace rendo
