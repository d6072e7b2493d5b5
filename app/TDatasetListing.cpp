/*
 * Builds the text or TSV table of the data list. The list is read through TDataSentakuListCtl, and
 * each entry becomes a row of number, name, kind, year, period, data version and qualification.
 * qualification first refuses cheaply, on an unfetched share or a missing folder. It then runs
 * ConnectAndCheck and CheckKind with recordUse false and closes whatever was left connected. The
 * cell shows ○ when the dataset qualifies, or the first line of the refusal.
 */
#include "app/TDatasetListing.h"

#include <stdexcept>

#include "app/TDatasetAcceptance.h"
#include "app/TTextTable.h"
#include "data/TDM.h"
#include "data/TDataSentakuListCtl.h"
#include "depreciation/TACCINF.h"
#include "platform/FrameworkSettings.h"
#include "platform/Paths.h"

namespace rendo {

namespace {

// The first line of a refusal, which names its reason.
std::string reasonOf(const TDatasetCheck& check) {
    // For example, "A\nB" gives "A"; a message without a line break is returned whole.
    const size_t end = check.Message.find('\n');
    return end == std::string::npos ? check.Message : check.Message.substr(0, end);
}

std::string qualification(TDM& dm, TDatasetAcceptance& acceptance, const TDataListRec& row) {
    const auto& settings = platform::frameworkSettings();
    // A shared dataset whose share has not been fetched is refused before anything is opened.
    if (row.NETDRIVE == 1 && row.KYOYULOCK == 0) {
        return "共有取得が行われていません。";
    }
    // The folder is tested only in ConnectMode 0; other modes go straight to the connection.
    if (settings.ConnectMode == 0 && !platform::dirExists(row.LocalPath)) {
        return "会計データのフォルダが見つかりません。";
    }
    TDatasetCheck check = acceptance.ConnectAndCheck(settings.Sys.DbHostName, row.LocalPath, false);
    // Read before check is replaced, because CheckKind's result always reports Connected false;
    // without it an accepted dataset would be left open.
    const bool connected = check.Connected;
    if (check.Accepted()) {
        check = TDatasetAcceptance::CheckKind(accInf().DATATYPE);
    }
    if (connected) {
        // Closed with recordUse false, matching the open above, so listing records no use.
        dm.fnAccDatClose(row.LocalPath, false, false);
    }
    return check.Accepted() ? "○" : reasonOf(check);
}

}  // namespace

std::string TDatasetListing::Table(TDM& dm, const std::string& requiredDataVersion, bool tsv) {
    TDataSentakuListCtl list(dm, platform::frameworkSettings().ConnectMode);
    list.ListFilters().Name = 1;  // datasets, not empty areas
    if (!list.Execute(false, 1, "", false)) {
        throw std::runtime_error("データリストの取得に失敗しました。");
    }
    TDatasetAcceptance acceptance(dm, requiredDataVersion);
    TTextTable table({{"番号", 6, true},
                      {"データ名", 24},
                      {"区分", 4},
                      {"年度", 4, true},
                      {"会計期間", 24},
                      {"データバージョン", 16},
                      {"この連動の対象", 40}});
    for (const TDataSentakuRec& row : list.Entries()) {
        // An empty ShownName falls back to SHOUGOU, and a NENDO of zero or less leaves the year
        // cell empty.
        table.AddRow({std::to_string(row.REC), row.ShownName.empty() ? row.SHOUGOU : row.ShownName,
                      TDM::GetDataTypeName(row.DATATYPE),
                      row.NENDO > 0 ? std::to_string(row.NENDO) : std::string(), row.PeriodText,
                      TDM::DataVersionText(row.VER_MAJOR, row.VER_MINOR1, row.VER_MINOR2),
                      qualification(dm, acceptance, row)});
    }
    return tsv ? table.Tsv() : table.Text();
}

}  // namespace rendo
