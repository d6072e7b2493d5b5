/*
 * Controls the data list through m_store for DATALIST rows and through TShareListStore for the
 * share list. Each database step runs its own query on the DEF connection, through unit when
 * failures are reported or unreported when they are not. isChild sends a record to the parent or
 * the child statements. m_serverMode chooses the behaviour. In mode 1 the data place is kept and
 * the list is renumbered after deletes. In mode 0 local working folders are mapped to their
 * shares, and shared data can be sent and received. The mount table is read once, on first need,
 * unless the constructor was given one.
 */
#include "data/TDataSentakuListCtl.h"

#include "data/ReportedCall.h"
#include "data/TDM.h"
#include "data/TDataInfomation.h"
#include "data/TDataListColumns.h"
#include "data/TDataListKey.h"
#include "data/TDataListOrder.h"
#include "data/TDataListRowUpdate.h"
#include "data/TShareListStore.h"
#include "data/TSharedDataTransfer.h"
#include "db/Query.h"
#include "platform/FrameworkSettings.h"
#include "platform/MessageDialog.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"

namespace rendo {

using platform::frameworkSettings;

namespace {

constexpr const char* kListReadFailed = "データリストの取得に失敗しました。";
constexpr const char* kShareListReadFailed = "共有データリストの取得に失敗しました。";
constexpr const char* kListInsertFailed = "データリストの追加に失敗しました。";
constexpr const char* kListUpdateFailed = "データリストの更新に失敗しました。";
constexpr const char* kListDeleteFailed = "データリストの削除に失敗しました。";
constexpr const char* kChildReadFailed = "(子)データリストの取得に失敗しました。";
constexpr const char* kChildUpdateFailed = "(子)データリストの更新に失敗しました。";
constexpr const char* kChildDeleteFailed = "(子)データリストの削除に失敗しました。";
constexpr const char* kMaxRecFailed = "最大のレコー番号の取得に失敗しました。";
constexpr const char* kTorokuFailed = "データリストの登録チェックに失敗しました。";

// GetDataListChildRecord sets GASSAN to 10 so that a record with ROWNO 0 is still read as a child.
bool isChild(const TDataListRec& rec) {
    return rec.GASSAN == 10 || rec.ROWNO > 0;
}

}  // namespace

TDataSentakuListCtl::TDataSentakuListCtl(TDM& dm, int serverMode, bool shareList)
    : m_dm(dm), m_serverMode(serverMode), m_shareList(shareList) {}

TDataSentakuListCtl::TDataSentakuListCtl(TDM& dm, int serverMode, bool shareList,
                                         platform::MountTable mounts)
    : m_dm(dm), m_serverMode(serverMode), m_shareList(shareList), m_mounts(std::move(mounts)) {}

void TDataSentakuListCtl::SetDataPlace(int place) {
    // Only server mode 1 keeps a data place. In every other mode the store is set to place 0,
    // whatever was asked.
    m_dataPlace = m_serverMode == 1 ? place : 0;
    m_store.SetDataPlace(m_dataPlace);
}

const platform::MountTable& TDataSentakuListCtl::mounts() {
    // The mount table is read once and then kept. Mounts that change afterwards are not seen by
    // this object.
    if (!m_mounts) {
        m_mounts = platform::MountTable::current();
    }
    return *m_mounts;
}

template <class Result, class Body>
Result TDataSentakuListCtl::unit(std::string_view context, std::string_view message, Result failure,
                                 Body&& body) {
    // Runs body with a query on the DEF database and transaction. Failures are reported under
    // `context` and `message`, and callers then get `failure` as the result.
    return ReportedUnit(m_dm.IBDatabaseDEF(), m_dm.IBTransactionDEF(), context, message, failure,
                        std::forward<Body>(body));
}

template <class Body>
auto TDataSentakuListCtl::unreported(Body&& body) {
    // This is the same as unit but without a report. It is used when the caller asked for no
    // report, or when the step already sits inside a reported call.
    return InOwnTransaction(m_dm.IBDatabaseDEF(), m_dm.IBTransactionDEF(),
                            std::forward<Body>(body));
}

std::string TDataSentakuListCtl::ApplyLocalPath(TDataListRec& rec) {
    // The registered folder is taken without its trailing delimiter. For a network-drive row, the
    // local path is the working folder numbered by REC under the system data folder. A child row
    // adds the last part of its registered path: a child registered at "...\Sub" gets
    // LocalDataFolder(sysDir, REC) joined with "Sub".
    const std::string registered =
        platform::withoutTrailingDelimiter(TDataListColumns::ListPath(rec.PASNAME));
    std::string local = registered;
    if (rec.NETDRIVE == 1 && !registered.empty()) {
        local = LocalDataFolder(frameworkSettings().Sys.SysDataDir, rec.REC);
        if (isChild(rec)) {
            local = platform::joinPath(local, platform::extractFileName(registered));
        }
    }
    // When the local folder is the registered one, NETDRIVE is cleared to 0. This covers rows that
    // are not network rows and rows with no registration.
    if (local == registered) {
        rec.NETDRIVE = 0;
    }
    rec.LocalPath = local;
    return local;
}

std::string TDataSentakuListCtl::StatusName(int status) {
    return TDataInfomation::StatusName(status);
}

std::string TDataSentakuListCtl::PeriodText(Date kishu, Date kimatu) {
    return TDataListColumns::PeriodText(kishu, kimatu);
}

// ---- reading the list ----

bool TDataSentakuListCtl::Execute(bool excludeReceived, int sortType, std::string_view customOrder,
                                  bool descending) {
    // A share-list control reads through ServerExecute. Here it leaves m_entries untouched and
    // reports success.
    if (m_shareList) {
        return true;
    }
    const std::optional<std::string> order = sortType == 0
                                                 ? TDataListOrder::Custom(customOrder)
                                                 : TDataListOrder::Named(sortType, descending);
    // An order that cannot be built is reported as a failed read, and the database is never
    // touched.
    if (!order) {
        platform::showMessage(kListReadFailed, platform::MsgType::Error);
        return false;
    }
    // Sort types 2 to 7 put named rows first. The custom order (type 0) also orders the empty
    // areas. Received rows are excluded only in mode 0.
    const bool sortsNames = sortType >= 2 && sortType <= 7;
    return unit("TDataSentakuListCtl.Execute", kListReadFailed, false, [&](db::Query& q) {
        m_entries =
            m_store.List(q, m_filters, excludeReceived && m_serverMode == 0, sortsNames, *order,
                         sortType == 0 ? *order : TDataListOrder::EmptyAreas(sortType, descending));
        return true;
    });
}

bool TDataSentakuListCtl::ServerExecute(std::string_view folder, int sortType, bool descending) {
    if (folder.empty()) {
        return false;
    }
    return unit(
        "TDataSentakuListCtl.ServerExecute", kShareListReadFailed, false, [&](db::Query& q) {
            m_entries =
                TShareListStore::List(q, folder.substr(0, 1),
                                      TDataListOrder::ShareNamed(sortType, descending), descending);
            return true;
        });
}

// ---- one record ----

bool TDataSentakuListCtl::GetDataListRecord(int keyKind, TDataListRec& rec, bool report) {
    const auto body = [&] {
        // keyKind 1 looks the row up by rec.LocalPath. Any other kind reads by rec.REC, and a
        // child also by its ROWNO.
        if (keyKind == 1) {
            return findLocal(rec.LocalPath, rec);
        }
        return unreported([&](db::Query& q) { return m_store.Read(q, rec, isChild(rec)); });
    };
    if (!report) {
        return body();
    }
    // The reported call wraps the body. Its inner store reads run through unreported.
    return ReportedCall("TDataSentakuListCtl.GetDataListRecord", kListReadFailed, nullptr,
                        TFailureEnd::Rollback, false, body);
}

bool TDataSentakuListCtl::GetDataListChildRecord(TDataListRec& rec) {
    rec.GASSAN = 10;
    return unit("TDataSentakuListCtl.GetDataListChildRecord", kChildReadFailed, false,
                [&](db::Query& q) { return m_store.Read(q, rec, true); });
}

bool TDataSentakuListCtl::readChildren(TDataSentakuRec& rec) {
    // Failures here are reported under GetDataListChildRecord's context name, since the same name
    // is used.
    return unit("TDataSentakuListCtl.GetDataListChildRecord", kChildReadFailed, false,
                [&](db::Query& q) {
                    m_store.ReadChildren(q, rec);
                    return true;
                });
}

bool TDataSentakuListCtl::findLocal(std::string_view path, TDataListRec& rec) {
    // The trailing delimiter is removed first. An empty folder gives false before any query runs.
    // In mode 0 (stand-alone), rows also match on their local working folder.
    const std::string folder = platform::withoutTrailingDelimiter(path);
    if (folder.empty()) {
        return false;
    }
    return unreported(
        [&](db::Query& q) { return m_store.FindLocal(q, folder, m_serverMode == 0, rec); });
}

bool TDataSentakuListCtl::GetLocalPathToData(std::string_view path, TDataListRec& rec) {
    return ReportedCall("TDataSentakuListCtl.GetLocalPathToData", kListReadFailed, nullptr,
                        TFailureEnd::Rollback, false, [&] { return findLocal(path, rec); });
}

int TDataSentakuListCtl::GetDataFolderName(int offset) {
    // The new folder number is the highest REC plus offset: a highest REC of 12 and offset 1 give
    // 13. On failure the result is 0, not offset.
    return unit("TDataSentakuListCtl.GetDataFolderName", kMaxRecFailed, 0,
                [&](db::Query& q) { return m_store.HighestRec(q) + offset; });
}

bool TDataSentakuListCtl::IsDataPathToroku(std::string_view path) {
    // The path is matched as given. FindRecByPath strips the trailing delimiter first, so "X:\d\"
    // may not count as registered here and still be found there.
    return unit("TDataSentakuListCtl.IsDataPathToroku", kTorokuFailed, false,
                [&](db::Query& q) { return m_store.FirstRecOfPath(q, path).has_value(); });
}

int TDataSentakuListCtl::FindRecByPath(std::string_view path) {
    return unit("TDataSentakuListCtl.FindRecByPath", kListReadFailed, 0, [&](db::Query& q) {
        return m_store.FirstRecOfPath(q, platform::withoutTrailingDelimiter(path)).value_or(0);
    });
}

bool TDataSentakuListCtl::ConvLocalPathToSharePath(std::string_view path, std::string& sharePath,
                                                   int& kyoyuLock, int& netDrive) {
    // A share-list control returns true and leaves all three outputs as they were.
    if (m_shareList) {
        return true;
    }
    // The defaults are the path itself, no lock and no network drive. An empty path returns false
    // with these defaults, and mode 1 returns true with them.
    sharePath = std::string(path);
    kyoyuLock = 0;
    netDrive = 0;
    if (path.empty()) {
        return false;
    }
    if (m_serverMode == 1) {
        return true;
    }
    const std::string folder = platform::withoutTrailingDelimiter(path);
    // The network check uses the local folder. sharePath then becomes its universal name taken
    // from the mount table.
    const bool network = mounts().isNetworkPath(folder);
    sharePath = mounts().universalName(folder);
    return unit("TDataSentakuListCtl.ConvLocalPathToSharePath", {}, false, [&](db::Query& q) {
        // A folder already registered under its universal name, or one on a network drive, keeps
        // that name with lock and network flag 0.
        if (m_store.CountRegistered(q, sharePath) > 0 || network) {
            return true;
        }
        // A local working folder: the share of its row.
        const TDataListKey key = SplitLocalDataPath(folder);
        const auto row = key.Rec > 0 ? m_store.ReadShareColumns(q, key.Rec) : std::nullopt;
        if (row) {
            const std::string shared = platform::withoutTrailingDelimiter(row->PASNAME);
            sharePath =
                key.ChildFolder.empty() ? shared : platform::joinPath(shared, key.ChildFolder);
            netDrive = row->NETDRIVE;
            kyoyuLock = row->KYOYULOCK;
        }
        return true;
    });
}

// ---- writing ----

bool TDataSentakuListCtl::InsertDataListRecord(const TDataListRec& rec) {
    return unit("TDataSentakuListCtl.InsertDataListRecord", kListInsertFailed, false,
                [&](db::Query& q) {
                    m_store.Insert(q, rec);
                    return true;
                });
}

bool TDataSentakuListCtl::UpdateDataListRecord(TDataListRec& rec) {
    // A REC of 0 or an empty PASNAME is refused before any query runs.
    if (rec.REC == 0 || rec.PASNAME.empty()) {
        return false;
    }
    if (isChild(rec)) {
        return UpdateDataListChildRecord(rec);
    }
    const bool written = unit(
        "TDataSentakuListCtl.UpdateDataListRecord", kListUpdateFailed, false, [&](db::Query& q) {
            // Another installation may have given the number to another
            // folder meanwhile: only the row of this folder is written.
            const auto stored = m_serverMode == 1 ? m_store.StoredFolder(q, rec.REC)
                                                  : std::optional<std::string>(rec.PASNAME);
            if (stored && platform::equalsIgnoreCase(TDataListColumns::ListPath(*stored),
                                                     TDataListColumns::ListPath(rec.PASNAME))) {
                m_store.Update(q, rec);
            }
            return true;
        });
    // Only after a successful write does a network-drive row also update its share-list row, with
    // an empty drive letter.
    return written && (rec.NETDRIVE != 1 || UpdateServerDataListRecord({}, rec));
}

bool TDataSentakuListCtl::UpdateDataListColumns(const TDataListRec& rec,
                                                const std::vector<std::string_view>& columns,
                                                bool report) {
    std::string set;
    for (const std::string_view column : columns) {
        // Every column must be a value column, or the whole call returns false with no SQL. For
        // example, {"DATALOCK","TANTOU"} builds "DATALOCK=:DATALOCK,TANTOU=:TANTOU".
        if (!TDataListColumns::IsValueColumn(column)) {
            return false;
        }
        set += (set.empty() ? "" : ",") + std::string(column) + "=:" + std::string(column);
    }
    // A REC of 0 or below, or an empty column list, is refused before any query runs.
    if (rec.REC <= 0 || set.empty()) {
        return false;
    }
    const auto write = [&](db::Query& q) {
        m_store.UpdateColumns(q, rec, isChild(rec), set);
        return true;
    };
    if (!report) {
        return unreported(write);
    }
    return unit(isChild(rec) ? "TDataSentakuListCtl.UpdateDataListChildRecord"
                             : "TDataSentakuListCtl.UpdateDataListRecord",
                isChild(rec) ? kChildUpdateFailed : kListUpdateFailed, false, write);
}

bool TDataSentakuListCtl::DeleteDataListRecord(const TDataListRec& rec) {
    // Only mode 0 sends a child to the child delete. In mode 1 a child row is also deleted through
    // DeleteAbove by its PASNAME.
    if (m_serverMode == 0 && isChild(rec)) {
        return DeleteDataListChildRecord(rec);
    }
    // Only rows numbered above DataListCnt are deleted. In mode 1 the remaining rows are
    // renumbered in the same unit, after the delete.
    const int regular = frameworkSettings().DataListCnt;
    return unit("TDataSentakuListCtl.DeleteDataListRecord", kListDeleteFailed, false,
                [&](db::Query& q) {
                    m_store.DeleteAbove(q, rec.PASNAME, regular);
                    if (m_serverMode == 1) {
                        m_store.Renumber(q, regular);
                    }
                    return true;
                });
}

bool TDataSentakuListCtl::RenumberDataList(std::string_view context) {
    // Outside mode 1 nothing is renumbered, and the call succeeds.
    if (m_serverMode != 1) {
        return true;
    }
    return unit(context, kListUpdateFailed, false, [&](db::Query& q) {
        m_store.Renumber(q, frameworkSettings().DataListCnt);
        return true;
    });
}

bool TDataSentakuListCtl::UpdateDataListChildRecord(TDataListRec& rec) {
    return unit("TDataSentakuListCtl.UpdateDataListChildRecord", kChildUpdateFailed, false,
                [&](db::Query& q) {
                    m_store.WriteChild(q, rec);
                    return true;
                });
}

bool TDataSentakuListCtl::DeleteDataListChildRecord(const TDataListRec& rec) {
    return unit("TDataSentakuListCtl.DeleteDataListChildRecord", kChildDeleteFailed, false,
                [&](db::Query& q) {
                    m_store.DeleteChild(q, rec);
                    return true;
                });
}

bool TDataSentakuListCtl::UpdateDataListFromInfo(std::string_view folder,
                                                 const TDataInfomationRec& info) {
    TDataListRec rec;
    // A folder with no row, or one whose read failed and was reported, is left alone, and the call
    // still returns true.
    if (!GetLocalPathToData(folder, rec)) {
        return true;
    }
    // An empty list name would turn the dataset into an empty area.
    rec.ENTTEXT = info.DATALISTNAME.empty() ? info.SHOUGOU : info.DATALISTNAME;
    rec.ShownName = rec.ENTTEXT;
    TDataListRowUpdate::TakeParticulars(rec, info);
    rec.TANTOU = info.TANTO;
    rec.UPDATE_LOCK = info.UPDATE_LOCK;
    // UpdateDataListRecord sends a child row to the child update, and also updates the share list
    // of a network-drive row.
    return UpdateDataListRecord(rec);
}

// ---- shared data ----

int TDataSentakuListCtl::PrepareShareRecord(std::string_view localFolder, TDataSentakuRec& rec) {
    // Every failure path below resets rec, so a caller never sees a half-filled record.
    rec = TDataSentakuRec();
    rec.LocalPath = platform::withoutTrailingDelimiter(localFolder);
    if (!ConvLocalPathToSharePath(localFolder, rec.PASNAME, rec.KYOYULOCK, rec.NETDRIVE)) {
        rec = TDataSentakuRec();
        return 0;
    }
    // In mode 0 the number comes from the local working folder path. Otherwise, or when that gives
    // 0, it comes from the registered path. FindRecByPath also gives 0 on failure.
    int number =
        m_serverMode == 0 ? SplitLocalDataPath(localFolder).Rec : FindRecByPath(localFolder);
    if (number == 0) {
        number = FindRecByPath(localFolder);
    }
    if (number <= 0) {
        rec = TDataSentakuRec();
        return 0;
    }
    rec.REC = number;
    // GASSAN 0, together with the ROWNO of 0 left by the reset, makes the read below a parent
    // read.
    rec.GASSAN = 0;
    // The parent row is read first and then its children, each with its own report on failure.
    if (!GetDataListRecord(0, rec, true) || !readChildren(rec)) {
        rec = TDataSentakuRec();
        return 0;
    }
    return 1;
}

int TDataSentakuListCtl::ReceiveSharedData(TDataSentakuRec& rec, bool quiet) {
    // The refusal is cleared first, so a call that does nothing returns no stale reason.
    m_lastRefusal.clear();
    // Shared data moves only in mode 0. Every other mode returns 0.
    if (m_serverMode != 0) {
        return 0;
    }
    TSharedDataTransfer transfer(*this, m_dm, mounts());
    const int result = transfer.Receive(rec, quiet);
    // The refusal is copied before the transfer object goes out of scope.
    m_lastRefusal = transfer.LastRefusal();
    return result;
}

int TDataSentakuListCtl::SendSharedData(TDataSentakuRec& rec, bool quiet) {
    if (m_serverMode != 0) {
        return 0;
    }
    return TSharedDataTransfer(*this, m_dm, mounts()).Send(rec, quiet);
}

// ---- the share list ----

bool TDataSentakuListCtl::UpdateServerDataListRecord(std::string_view driveLetter,
                                                     const TDataListRec& rec) {
    return unit("TDataSentakuListCtl.UpdateServerDataListRecord", kListUpdateFailed, false,
                [&](db::Query& q) {
                    // The share-list statements take the drive letter as given and do not use
                    // m_dataPlace.
                    TShareListStore::Update(q, driveLetter, rec);
                    return true;
                });
}

bool TDataSentakuListCtl::UpdateServerDataListChildRecord(std::string_view driveLetter,
                                                          const TDataListRec& rec) {
    return unit("TDataSentakuListCtl.UpdateServerDataListChildRecord", kChildUpdateFailed, false,
                [&](db::Query& q) {
                    TShareListStore::WriteChild(q, driveLetter, rec);
                    return true;
                });
}

bool TDataSentakuListCtl::DeleteServerDataListChildRecord(std::string_view driveLetter,
                                                          const TDataListRec& rec) {
    return unit("TDataSentakuListCtl.DeleteServerDataListChildRecord", kChildDeleteFailed, false,
                [&](db::Query& q) {
                    TShareListStore::DeleteChild(q, driveLetter, rec);
                    return true;
                });
}

}  // namespace rendo
