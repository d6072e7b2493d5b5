#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/TDataListRec.h"
#include "data/TDataListStore.h"
#include "platform/MountTable.h"

namespace rendo {

class TDM;
struct TDataInfomationRec;

// The data list of the system database: where every dataset of the group
// lives, what it holds and who uses it, and the shared datasets that are
// received into a local working folder (<SysDataDir>/0012) and sent back.
//
// Operations report their database failures (context
// "TDataSentakuListCtl.<operation>") and return their failure value; the list
// is then left as it was. The system database must be connected.
class TDataSentakuListCtl {
public:
    static constexpr const char* kFreeArea = "空き領域";
    static constexpr const char* kNewArea = "新しい領域";

    using Filters = TDataListFilters;

    // `shareList`: the list shows a shared server folder (SERVERDATALIST).
    TDataSentakuListCtl(TDM& dm, int serverMode, bool shareList = false);
    // With a given mount table (tests; otherwise this machine's, read when needed).
    TDataSentakuListCtl(TDM& dm, int serverMode, bool shareList, platform::MountTable mounts);

    Filters& ListFilters() { return m_filters; }
    // A data place of the server (DATALIST_EX); stand-alone mode keeps 0.
    void SetDataPlace(int place);
    int DataPlace() const { return m_dataPlace; }
    const std::vector<TDataSentakuRec>& Entries() const { return m_entries; }

    // The local folder rule: a shared row (NETDRIVE 1) is worked on in
    // <SysDataDir>/%.4d of its REC (a child in that folder followed by the
    // last element of its share); any other row in PASNAME itself, and then
    // NETDRIVE counts as 0. Sets LocalPath (and NETDRIVE) and returns it.
    static std::string ApplyLocalPath(TDataListRec& rec);
    static std::string StatusName(int status);
    // The fiscal period as lists show it ("2023/01/01 ～ 2023/12/31"); empty without dates.
    static std::string PeriodText(Date kishu, Date kimatu);

    // Fills the entries and their children. Sort types: 1 REC, 2 name, 3
    // NENDO, 4 KISHU, 5 folder, 6 version, 7 code (empty areas after named
    // rows for 2 to 7); 0 the custom order, a list of list columns each
    // optionally followed by DESC ("NENDO DESC,REC").
    bool Execute(bool excludeReceived, int sortType, std::string_view customOrder, bool descending);
    // The rows of SERVERDATALIST seen under the drive letter of `folder` (its
    // first character); sort types as Execute (0 and 1 by REC).
    bool ServerExecute(std::string_view folder, int sortType, bool descending);

    // keyKind 0: by REC (and ROWNO for a child, GASSAN 10); 1: by the path
    // in rec.LocalPath, a row whose local folder it is. Without `report` a
    // database error passes to the caller.
    bool GetDataListRecord(int keyKind, TDataListRec& rec, bool report);
    bool InsertDataListRecord(const TDataListRec& rec);
    bool UpdateDataListRecord(TDataListRec& rec);
    // Writes only `columns` (list columns other than REC and GROUPID) of the
    // dataset's own row: a parent by its table, GROUPID and REC (and data
    // place), a child by REC, ROWNO and GROUPID; the rest of the row stays
    // as whoever wrote it last left it. Without `report` a database error
    // passes to the caller. False for an unknown column or no REC.
    bool UpdateDataListColumns(const TDataListRec& rec,
                               const std::vector<std::string_view>& columns, bool report = true);
    bool DeleteDataListRecord(const TDataListRec& rec);
    // Client/server: the rows above the regular ones (DataListCnt) are
    // numbered again without gaps. Failures are reported under `context`.
    bool RenumberDataList(std::string_view context);
    bool GetDataListChildRecord(TDataListRec& rec);
    bool UpdateDataListChildRecord(TDataListRec& rec);
    bool DeleteDataListChildRecord(const TDataListRec& rec);
    // The highest REC of the group (and data place) plus `offset`; 0 on failure.
    int GetDataFolderName(int offset);
    bool IsDataPathToroku(std::string_view path);
    // The shared path of a folder: a registered path itself, a local working
    // folder its share with the row's KYOYULOCK and NETDRIVE. False for an
    // empty path or a database error.
    bool ConvLocalPathToSharePath(std::string_view path, std::string& sharePath, int& kyoyuLock,
                                  int& netDrive);
    // The list row (parent or child) whose local folder is `path`.
    bool GetLocalPathToData(std::string_view path, TDataListRec& rec);
    int FindRecByPath(std::string_view path);

    // The row of a local folder with its children, ready for a transfer:
    // 1 ready, 0 not registered.
    int PrepareShareRecord(std::string_view localFolder, TDataSentakuRec& rec);
    // 1 received, 0 not received, -1 refused (damaged, in use elsewhere, or
    // local work kept).
    int ReceiveSharedData(TDataSentakuRec& rec, bool quiet);
    // Why the last ReceiveSharedData refused (-1), one line per text; a
    // quiet caller shows it where it can.
    const std::vector<std::string>& LastRefusal() const { return m_lastRefusal; }
    // 1 sent, 0 not sent.
    int SendSharedData(TDataSentakuRec& rec, bool quiet);

    // The row of a dataset folder (registered or a local working copy) takes
    // the particulars of its information; an empty list name takes the trade
    // name. True when there was nothing to update.
    bool UpdateDataListFromInfo(std::string_view folder, const TDataInfomationRec& info);

    // Maintenance of the share list (rows matched by drive letter, REC and ROWNO).
    bool UpdateServerDataListRecord(std::string_view driveLetter, const TDataListRec& rec);
    bool UpdateServerDataListChildRecord(std::string_view driveLetter, const TDataListRec& rec);
    bool DeleteServerDataListChildRecord(std::string_view driveLetter, const TDataListRec& rec);

private:
    // One unit of work on the system database, its failure reported under
    // `context` with `message`.
    template <class Result, class Body>
    Result unit(std::string_view context, std::string_view message, Result failure, Body&& body);
    // One unit of work whose failure passes to the caller.
    template <class Body>
    auto unreported(Body&& body);
    bool readChildren(TDataSentakuRec& rec);
    bool findLocal(std::string_view path, TDataListRec& rec);
    const platform::MountTable& mounts();

    TDM& m_dm;
    int m_serverMode;
    bool m_shareList;
    int m_dataPlace = 0;
    TDataListStore m_store;
    Filters m_filters;
    std::vector<TDataSentakuRec> m_entries;
    std::vector<std::string> m_lastRefusal;
    std::optional<platform::MountTable> m_mounts;
};

}  // namespace rendo
