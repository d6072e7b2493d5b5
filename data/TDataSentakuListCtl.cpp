#include "data/TDataSentakuListCtl.h"

#include <algorithm>
#include <filesystem>

#include "data/ReportedCall.h"
#include "data/TDM.h"
#include "data/TDataInfomation.h"
#include "data/TDataListKey.h"
#include "data/TDataStateBox.h"
#include "data/TDatasetFiles.h"
#include "data/TOwnTransaction.h"
#include "data/TRegValue.h"
#include "db/Query.h"
#include "db/UpdateElseInsert.h"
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
constexpr const char* kShareUnreachable =
    "共有サーバーが起動していない、接続が切断されている または "
    "共有サーバー上のデータ領域が削除された可能性があります。";
constexpr const char* kShareDamagedText =
    "共有サーバー上のデータが破損しているため、共有データの取得を中止します。\n"
    "データのバックアップを行っている場合は、適正な方法で破損前の状態へ戻して下さい。";
constexpr const char* kShareInUse = "共有データは現在使用されています。";
constexpr const char* kLocalWorkKept = "には、共有保管されていない変更が残っています。";

// The list columns in the order every statement reads them.
constexpr const char* kColumns =
    "ENTTEXT,SHOUGOU,PASNAME,NETDRIVE,DATATYPE,CODETYPE,NENDO,KISHU,KIMATU,DATALOCK,KYOYULOCK,"
    "TANTOU,VER_MAJOR,VER_MINOR1,VER_MINOR2,VER_TEXT,UPDATE_LOCK,GASSAN,DATACODE,DATA_STATUS,"
    "YOBI1,YOBI2,YOBI3";
// The columns a write sets (all but the keys).
constexpr const char* kWriteColumns[] = {
    "PASNAME",   "ENTTEXT",     "SHOUGOU",    "NETDRIVE", "DATATYPE",    "CODETYPE",
    "NENDO",     "KISHU",       "KIMATU",     "DATALOCK", "KYOYULOCK",   "TANTOU",
    "VER_MAJOR", "VER_MINOR1",  "VER_MINOR2", "VER_TEXT", "UPDATE_LOCK", "GASSAN",
    "DATACODE",  "DATA_STATUS", "YOBI1",      "YOBI2",    "YOBI3"};

std::string setList() {
    std::string out;
    for (const char* column : kWriteColumns) {
        out += (out.empty() ? "" : ",") + std::string(column) + "=:" + column;
    }
    return out;
}

std::string columnList(const char* first) {
    std::string names(first), values;
    for (const char* column : kWriteColumns) {
        names += std::string(",") + column;
    }
    for (const std::string& name : platform::split(names, ',')) {
        values += (values.empty() ? ":" : ",:") + name;
    }
    return "(" + names + ")\nVALUES(" + values + ")";
}

// The period as lists show it: "2023/01/01 ～ 2023/12/31".
std::string periodText(Date kishu, Date kimatu) {
    if (!isDateSet(kishu) && !isDateSet(kimatu)) {
        return {};
    }
    return RegDateText(kishu) + " ～ " + RegDateText(kimatu);
}

// A registered folder with the delimiters of this system: the list may hold
// the share's own form with backslashes.
std::string listPath(std::string_view pasname) {
    return platform::replaceAll(pasname, "\\", "/");
}

bool isChild(const TDataListRec& rec) {
    return rec.GASSAN == 10 || rec.ROWNO > 0;
}

bool isConsolidationParent(const TDataListRec& rec) {
    return rec.GASSAN == 1 || rec.GASSAN == 2;
}

void readRecord(const db::Query& q, TDataListRec& rec, bool child) {
    const auto& settings = frameworkSettings();
    rec.REC = q.field("REC").asInt();
    rec.ROWNO = child ? q.field("ROWNO").asInt() : 0;
    rec.GROUPID = settings.Sys.GroupId;
    rec.ENTTEXT = q.field("ENTTEXT").asString();
    rec.SHOUGOU = q.field("SHOUGOU").asString();
    rec.PASNAME = listPath(q.field("PASNAME").asString());
    rec.NETDRIVE = q.field("NETDRIVE").asInt();
    rec.DATATYPE = q.field("DATATYPE").asInt();
    rec.CODETYPE = q.field("CODETYPE").asInt();
    rec.NENDO = q.field("NENDO").asInt();
    rec.KISHU = q.field("KISHU").asDate();
    rec.KIMATU = q.field("KIMATU").asDate();
    rec.DATALOCK = q.field("DATALOCK").asInt();
    rec.KYOYULOCK = q.field("KYOYULOCK").asInt();
    rec.TANTOU = q.field("TANTOU").asInt();
    rec.VER_MAJOR = q.field("VER_MAJOR").asInt();
    rec.VER_MINOR1 = q.field("VER_MINOR1").asInt();
    rec.VER_MINOR2 = q.field("VER_MINOR2").asInt();
    rec.VER_TEXT = q.field("VER_TEXT").asString();
    rec.UPDATE_LOCK = q.field("UPDATE_LOCK").asInt();
    rec.GASSAN = q.field("GASSAN").asInt();
    rec.DATACODE = q.field("DATACODE").asString();
    rec.DATA_STATUS = q.field("DATA_STATUS").asInt();
    rec.YOBI1 = q.field("YOBI1").asString();
    rec.YOBI2 = q.field("YOBI2").asString();
    rec.YOBI3 = q.field("YOBI3").asString();
    rec.PeriodText = periodText(rec.KISHU, rec.KIMATU);
    rec.ShownName = rec.ENTTEXT;
    TDataSentakuListCtl::ApplyLocalPath(rec);
}

// Binds the record's values to the column parameters the statement has.
void bindRecord(db::Query& q, const TDataListRec& rec) {
    const auto text = [&q](const char* name, const std::string& value) {
        if (q.hasParam(name)) {
            q.param(name).setString(value);
        }
    };
    const auto number = [&q](const char* name, int value) {
        if (q.hasParam(name)) {
            q.param(name).setInt(value);
        }
    };
    const auto date = [&q](const char* name, Date value) {
        if (!q.hasParam(name)) {
            return;
        }
        if (isDateSet(value)) {
            q.param(name).setDate(value);
        } else {
            q.param(name).setNull();
        }
    };
    text("PASNAME", rec.PASNAME);
    text("ENTTEXT", rec.ENTTEXT);
    text("SHOUGOU", rec.SHOUGOU);
    number("NETDRIVE", rec.NETDRIVE);
    number("DATATYPE", rec.DATATYPE);
    number("CODETYPE", rec.CODETYPE);
    number("NENDO", rec.NENDO);
    date("KISHU", rec.KISHU);
    date("KIMATU", rec.KIMATU);
    number("DATALOCK", rec.DATALOCK);
    number("KYOYULOCK", rec.KYOYULOCK);
    number("TANTOU", rec.TANTOU);
    number("VER_MAJOR", rec.VER_MAJOR);
    number("VER_MINOR1", rec.VER_MINOR1);
    number("VER_MINOR2", rec.VER_MINOR2);
    text("VER_TEXT", rec.VER_TEXT);
    number("UPDATE_LOCK", rec.UPDATE_LOCK);
    number("GASSAN", rec.GASSAN);
    text("DATACODE", rec.DATACODE);
    number("DATA_STATUS", rec.DATA_STATUS);
    text("YOBI1", rec.YOBI1);
    text("YOBI2", rec.YOBI2);
    text("YOBI3", rec.YOBI3);
}

// The ORDER BY of sort types 1 to 7 for named rows.
std::string namedOrder(int sortType, bool descending) {
    static const char* const ascending[] = {"",
                                            "ORDER BY REC",
                                            "ORDER BY ENTTEXT,NENDO DESC,REC",
                                            "ORDER BY NENDO,REC",
                                            "ORDER BY KISHU,REC",
                                            "ORDER BY UPPER(PASNAME),REC",
                                            "ORDER BY VER_MAJOR,VER_MINOR1,VER_MINOR2,REC",
                                            "ORDER BY DATACODE,NENDO DESC,REC"};
    static const char* const down[] = {
        "",
        "ORDER BY REC DESC",
        "ORDER BY ENTTEXT DESC,NENDO DESC,REC DESC",
        "ORDER BY NENDO DESC,REC DESC",
        "ORDER BY KISHU DESC,REC DESC",
        "ORDER BY UPPER(PASNAME) DESC,REC DESC",
        "ORDER BY VER_MAJOR DESC,VER_MINOR1 DESC,VER_MINOR2 DESC,REC DESC",
        "ORDER BY DATACODE DESC,NENDO DESC,REC DESC"};
    return sortType >= 1 && sortType <= 7 ? (descending ? down : ascending)[sortType]
                                          : ascending[1];
}

// A caller's order is made of list columns only: it is formatted into the
// statement, so anything else is refused.
std::optional<std::string> customOrderClause(std::string_view text) {
    static const char* const allowed[] = {
        "REC",      "ENTTEXT",   "SHOUGOU",    "PASNAME",    "NETDRIVE", "DATATYPE",
        "CODETYPE", "NENDO",     "KISHU",      "KIMATU",     "DATALOCK", "KYOYULOCK",
        "TANTOU",   "VER_MAJOR", "VER_MINOR1", "VER_MINOR2", "VER_TEXT", "UPDATE_LOCK",
        "GASSAN",   "DATACODE",  "DATA_STATUS"};
    std::string body = platform::trim(text);
    if (platform::startsWith(platform::toUpperAscii(body), "ORDER BY ")) {
        body = body.substr(9);
    }
    std::string clause;
    for (const std::string& part : platform::split(body, ',')) {
        std::vector<std::string> words;
        for (const std::string& word : platform::split(platform::trim(part), ' ')) {
            if (!word.empty()) {
                words.push_back(platform::toUpperAscii(word));
            }
        }
        const bool known =
            !words.empty() && std::any_of(std::begin(allowed), std::end(allowed),
                                          [&](const char* name) { return words[0] == name; });
        if (!known || words.size() > 2 ||
            (words.size() == 2 && words[1] != "DESC" && words[1] != "ASC")) {
            return std::nullopt;
        }
        clause += (clause.empty() ? "" : ",") + platform::join(words, " ");
    }
    if (clause.empty()) {
        return std::nullopt;
    }
    return "ORDER BY " + clause;
}

// Subfolders of a folder that hold a dataset, in name order.
std::vector<std::string> datasetSubfolders(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        const std::string name = it->path().filename().string();
        if (it->is_directory(typeError) && name.front() != '.' &&
            platform::fileExists(
                platform::joinPath(it->path().string(), frameworkSettings().DataFile))) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The login code of an operator code (GroupId × 10000 + login code).
std::string loginCodeText(int opCode) {
    const int group = frameworkSettings().Sys.GroupId * 10000;
    return opCode > 0 ? std::to_string(group > 0 ? opCode % group : opCode) : std::string();
}

// Reads the open child query (ordered by REC) into the entries with the same
// REC: a parent keeps its children in its own entry.
void attachChildren(db::Query& q, std::vector<TDataSentakuRec>& entries) {
    for (q.open(); !q.eof(); q.next()) {
        TDataListRec child;
        readRecord(q, child, true);
        for (TDataSentakuRec& parent : entries) {
            if (parent.REC == child.REC) {
                parent.Children.push_back(child);
            }
        }
    }
    q.close();
}

}  // namespace

TDataSentakuListCtl::TDataSentakuListCtl(TDM& dm, int serverMode, bool shareList)
    : m_dm(dm), m_serverMode(serverMode), m_shareList(shareList) {}

TDataSentakuListCtl::TDataSentakuListCtl(TDM& dm, int serverMode, bool shareList,
                                         platform::MountTable mounts)
    : m_dm(dm), m_serverMode(serverMode), m_shareList(shareList), m_mounts(std::move(mounts)) {}

const platform::MountTable& TDataSentakuListCtl::mounts() {
    if (!m_mounts) {
        m_mounts = platform::MountTable::current();
    }
    return *m_mounts;
}

std::string TDataSentakuListCtl::table() const {
    return m_dataPlace > 0 ? "DATALIST_EX" : "DATALIST";
}

std::string TDataSentakuListCtl::placeCondition() const {
    return m_dataPlace > 0 ? " AND (DATAPLACEREC=:DATAPLACEREC)" : "";
}

void TDataSentakuListCtl::bindGroup(db::Query& q) const {
    if (q.hasParam("GROUPID")) {
        q.param("GROUPID").setInt(frameworkSettings().Sys.GroupId);
    }
    if (q.hasParam("DATAPLACEREC")) {
        q.param("DATAPLACEREC").setInt(m_dataPlace);
    }
}

std::string TDataSentakuListCtl::ApplyLocalPath(TDataListRec& rec) {
    const std::string registered = platform::withoutTrailingDelimiter(listPath(rec.PASNAME));
    std::string local = registered;
    if (rec.NETDRIVE == 1 && !registered.empty()) {
        local = LocalDataFolder(frameworkSettings().Sys.SysDataDir, rec.REC);
        if (isChild(rec)) {
            local = platform::joinPath(local, platform::extractFileName(registered));
        }
    }
    if (local == registered) {
        rec.NETDRIVE = 0;
    }
    rec.LocalPath = local;
    return local;
}

std::string TDataSentakuListCtl::StatusName(int status) {
    return TDataInfomation::StatusName(status);
}

// ---- reading the list ----

bool TDataSentakuListCtl::Execute(bool excludeReceived, int sortType, std::string_view customOrder,
                                  bool descending) {
    if (m_shareList) {
        return true;
    }
    if (m_serverMode != 0) {
        excludeReceived = false;
    }
    std::optional<std::string> order;
    if (sortType == 0) {
        order = customOrderClause(customOrder);
        if (!order) {
            platform::showMessage(kListReadFailed, platform::MsgType::Error);
            return false;
        }
    } else {
        order = namedOrder(sortType, descending);
    }
    std::string extra;
    if (excludeReceived) {
        extra += " AND (KYOYULOCK<>1)";
    }
    if (m_filters.Nendo != 0) {
        extra += " AND (NENDO=:NENDO)";
    }
    if (!m_filters.Shougou.empty()) {
        extra += " AND (SHOUGOU=:SHOUGOU)";
    }
    extra += placeCondition();
    const auto bindFilters = [&](db::Query& q) {
        bindGroup(q);
        if (q.hasParam("NENDO")) {
            q.param("NENDO").setInt(m_filters.Nendo);
        }
        if (q.hasParam("SHOUGOU")) {
            q.param("SHOUGOU").setString(m_filters.Shougou);
        }
    };
    const bool sortsNames = sortType >= 2 && sortType <= 7;
    TOwnTransaction own(m_dm.IBTransactionDEF());
    return ReportedCall(
        "TDataSentakuListCtl.Execute", kListReadFailed, &own, TFailureEnd::Rollback, false, [&] {
            own.begin();
            std::vector<TDataSentakuRec> entries;
            db::Query q(m_dm.IBDatabaseDEF(), m_dm.IBTransactionDEF());
            const auto readAll = [&] {
                for (q.open(); !q.eof(); q.next()) {
                    TDataSentakuRec rec;
                    readRecord(q, rec, false);
                    entries.push_back(std::move(rec));
                }
            };
            if (m_filters.Name == 0 || m_filters.Name == 1) {
                q.setSql(std::string("SELECT REC,") + kColumns + "\nFROM " + table() +
                         "\nWHERE (GROUPID=:GROUPID)" +
                         (m_filters.Name == 1 || sortsNames ? " AND (ENTTEXT<>'')" : "") + extra +
                         "\n" + *order);
                bindFilters(q);
                readAll();
            }
            if ((m_filters.Name == 0 && sortsNames) || m_filters.Name == 2) {
                // Empty areas always follow the named datasets.
                const std::string emptyOrder =
                    sortType == 5
                        ? (descending ? "ORDER BY PASNAME DESC,REC DESC" : "ORDER BY PASNAME,REC")
                        : (descending ? "ORDER BY REC DESC" : "ORDER BY REC");
                q.setSql(std::string("SELECT REC,") + kColumns + "\nFROM " + table() +
                         "\nWHERE (GROUPID=:GROUPID) AND (ENTTEXT='')" + extra + "\n" +
                         (sortType == 0 ? *order : emptyOrder));
                bindFilters(q);
                readAll();
            }
            q.setSql(std::string("SELECT REC,ROWNO,") + kColumns +
                     "\nFROM CHILD_DATALIST\nWHERE (GROUPID=:GROUPID)\nORDER BY REC,PASNAME");
            bindGroup(q);
            attachChildren(q, entries);
            own.commit();
            m_entries = std::move(entries);
            return true;
        });
}

bool TDataSentakuListCtl::ServerExecute(std::string_view folder, int sortType, bool descending) {
    if (folder.empty()) {
        return false;
    }
    const std::string driveLetter(folder.substr(0, 1));
    std::string order;
    switch (sortType) {
        case 2:
            order = "ENTTEXT";
            break;
        case 3:
            order = "NENDO";
            break;
        case 4:
            order = "KISHU";
            break;
        case 5:
            order = "PASNAME";
            break;
        default:
            break;
    }
    const std::string dir = descending ? " DESC" : "";
    std::string named;
    if (!order.empty()) {
        named = "ORDER BY " + order + dir + ",PASNAME" + dir;
    } else if (sortType == 6) {
        named =
            "ORDER BY VER_MAJOR" + dir + ",VER_MINOR1" + dir + ",VER_MINOR2" + dir + ",REC" + dir;
    } else if (sortType == 7) {
        named = "ORDER BY DATACODE" + dir + ",REC" + dir;
    } else {
        named = "ORDER BY REC" + dir;
    }
    TOwnTransaction own(m_dm.IBTransactionDEF());
    return ReportedCall(
        "TDataSentakuListCtl.ServerExecute", kShareListReadFailed, &own, TFailureEnd::Rollback,
        false, [&] {
            own.begin();
            std::vector<TDataSentakuRec> entries;
            db::Query q(m_dm.IBDatabaseDEF(), m_dm.IBTransactionDEF());
            for (const bool placeholders : {false, true}) {
                q.setSql(std::string("SELECT REC,") + kColumns +
                         "\nFROM SERVERDATALIST\n"
                         "WHERE (DRIVELETTER=:DRIVELETTER) AND (GROUPID=:GROUPID)" +
                         (placeholders
                              ? " AND (ENTTEXT='' OR ENTTEXT=:FREEAREA OR ENTTEXT=:NEWAREA)\n"
                                "ORDER BY PASNAME" +
                                    dir + ",REC" + dir
                              : " AND (ENTTEXT<>'' AND ENTTEXT<>:FREEAREA AND "
                                "ENTTEXT<>:NEWAREA)\n" +
                                    named));
                bindGroup(q);
                q.param("DRIVELETTER").setString(driveLetter);
                q.param("FREEAREA").setString(kFreeArea);
                q.param("NEWAREA").setString(kNewArea);
                for (q.open(); !q.eof(); q.next()) {
                    TDataSentakuRec rec;
                    readRecord(q, rec, false);
                    entries.push_back(std::move(rec));
                }
            }
            q.setSql(std::string("SELECT REC,ROWNO,") + kColumns +
                     "\nFROM CHILD_SERVERDATALIST\n"
                     "WHERE (DRIVELETTER=:DRIVELETTER) AND (GROUPID=:GROUPID)\n"
                     "ORDER BY REC,PASNAME");
            bindGroup(q);
            q.param("DRIVELETTER").setString(driveLetter);
            attachChildren(q, entries);
            own.commit();
            m_entries = std::move(entries);
            return true;
        });
}

// ---- one record ----

bool TDataSentakuListCtl::getByKey(TDataListRec& rec) {
    TOwnTransaction own(m_dm.IBTransactionDEF());
    own.begin();
    db::Query q(m_dm.IBDatabaseDEF(), m_dm.IBTransactionDEF());
    const bool child = isChild(rec);
    if (child) {
        q.setSql(std::string("SELECT REC,ROWNO,") + kColumns +
                 "\nFROM CHILD_DATALIST\n"
                 "WHERE (REC=:REC) AND (ROWNO=:ROWNO) AND (GROUPID=:GROUPID)");
        q.param("ROWNO").setInt(rec.ROWNO);
    } else {
        q.setSql(std::string("SELECT REC,0 AS ROWNO,") + kColumns + "\nFROM " + table() +
                 "\nWHERE (REC=:REC) AND (GROUPID=:GROUPID)" + placeCondition());
    }
    bindGroup(q);
    q.param("REC").setInt(rec.REC);
    q.open();
    const bool found = !q.eof();
    if (found) {
        readRecord(q, rec, child);
    }
    q.close();
    own.commit();
    return found;
}

bool TDataSentakuListCtl::GetDataListRecord(int keyKind, TDataListRec& rec, bool report) {
    const auto body = [&] {
        if (keyKind == 1) {
            return findLocal(rec.LocalPath, rec);
        }
        return getByKey(rec);
    };
    if (!report) {
        return body();
    }
    return ReportedCall("TDataSentakuListCtl.GetDataListRecord", kListReadFailed, nullptr,
                        TFailureEnd::Rollback, false, body);
}

bool TDataSentakuListCtl::GetDataListChildRecord(TDataListRec& rec) {
    return ReportedCall("TDataSentakuListCtl.GetDataListChildRecord", kChildReadFailed, nullptr,
                        TFailureEnd::Rollback, false, [&] {
                            rec.GASSAN = 10;
                            return getByKey(rec);
                        });
}

bool TDataSentakuListCtl::readChildren(TDataSentakuRec& rec) {
    TOwnTransaction own(m_dm.IBTransactionDEF());
    return ReportedCall(
        "TDataSentakuListCtl.GetDataListChildRecord", kChildReadFailed, &own, TFailureEnd::Rollback,
        false, [&] {
            own.begin();
            db::Query q(m_dm.IBDatabaseDEF(), m_dm.IBTransactionDEF());
            q.setSql(std::string("SELECT REC,ROWNO,") + kColumns +
                     "\nFROM CHILD_DATALIST\nWHERE (REC=:REC) AND (GROUPID=:GROUPID)\n"
                     "ORDER BY ROWNO");
            bindGroup(q);
            q.param("REC").setInt(rec.REC);
            rec.Children.clear();
            for (q.open(); !q.eof(); q.next()) {
                TDataListRec child;
                readRecord(q, child, true);
                rec.Children.push_back(std::move(child));
            }
            q.close();
            own.commit();
            return true;
        });
}

// ---- writing ----

bool TDataSentakuListCtl::InsertDataListRecord(const TDataListRec& rec) {
    TOwnTransaction own(m_dm.IBTransactionDEF());
    return ReportedCall(
        "TDataSentakuListCtl.InsertDataListRecord", kListInsertFailed, &own, TFailureEnd::Rollback,
        false, [&] {
            own.begin();
            db::Query q(m_dm.IBDatabaseDEF(), m_dm.IBTransactionDEF());
            q.setSql("INSERT INTO " + table() +
                     columnList(m_dataPlace > 0 ? "DATAPLACEREC,REC,GROUPID" : "REC,GROUPID"));
            bindGroup(q);
            q.param("REC").setInt(rec.REC);
            bindRecord(q, rec);
            q.execute();
            own.commit();
            return true;
        });
}

bool TDataSentakuListCtl::UpdateDataListRecord(TDataListRec& rec) {
    if (rec.REC == 0 || rec.PASNAME.empty()) {
        return false;
    }
    if (isChild(rec)) {
        return UpdateDataListChildRecord(rec);
    }
    TOwnTransaction own(m_dm.IBTransactionDEF());
    return ReportedCall(
               "TDataSentakuListCtl.UpdateDataListRecord", kListUpdateFailed, &own,
               TFailureEnd::Rollback, false,
               [&] {
                   own.begin();
                   db::Query q(m_dm.IBDatabaseDEF(), m_dm.IBTransactionDEF());
                   if (m_serverMode == 1) {
                       // Another installation may have given the number to another
                       // folder meanwhile: only the row of this folder is written.
                       q.setSql("SELECT PASNAME FROM " + table() +
                                "\nWHERE (REC=:REC) AND (GROUPID=:GROUPID)" + placeCondition());
                       bindGroup(q);
                       q.param("REC").setInt(rec.REC);
                       q.open();
                       const bool same = !q.eof() && platform::equalsIgnoreCase(
                                                         listPath(q.field("PASNAME").asString()),
                                                         listPath(rec.PASNAME));
                       q.close();
                       if (!same) {
                           own.commit();
                           return true;
                       }
                   }
                   q.setSql("UPDATE " + table() + "\nSET " + setList() +
                            "\nWHERE (REC=:REC) AND (GROUPID=:GROUPID)" + placeCondition());
                   bindGroup(q);
                   q.param("REC").setInt(rec.REC);
                   bindRecord(q, rec);
                   q.execute();
                   if (rec.SHOUGOU.empty() && !isDateSet(rec.KISHU) && !isDateSet(rec.KIMATU)) {
                       // An emptied area keeps no children.
                       q.setSql("DELETE FROM CHILD_DATALIST\nWHERE REC=:REC AND GROUPID=:GROUPID");
                       bindGroup(q);
                       q.param("REC").setInt(rec.REC);
                       q.execute();
                   }
                   own.commit();
                   return true;
               }) &&
           (rec.NETDRIVE != 1 || UpdateServerDataListRecord({}, rec));
}

bool TDataSentakuListCtl::UpdateDataListColumns(const TDataListRec& rec,
                                                const std::vector<std::string_view>& columns,
                                                bool report) {
    std::string set;
    for (const std::string_view column : columns) {
        if (std::find(std::begin(kWriteColumns), std::end(kWriteColumns), column) ==
            std::end(kWriteColumns)) {
            return false;
        }
        set += (set.empty() ? "" : ",") + std::string(column) + "=:" + std::string(column);
    }
    if (rec.REC <= 0 || set.empty()) {
        return false;
    }
    TOwnTransaction own(m_dm.IBTransactionDEF());
    const auto write = [&] {
        own.begin();
        db::Query q(m_dm.IBDatabaseDEF(), m_dm.IBTransactionDEF());
        q.setSql(isChild(rec) ? "UPDATE CHILD_DATALIST\nSET " + set +
                                    "\nWHERE REC=:REC AND ROWNO=:ROWNO AND GROUPID=:GROUPID"
                              : "UPDATE " + table() + "\nSET " + set +
                                    "\nWHERE (REC=:REC) AND (GROUPID=:GROUPID)" + placeCondition());
        bindGroup(q);
        q.param("REC").setInt(rec.REC);
        if (q.hasParam("ROWNO")) {
            q.param("ROWNO").setInt(rec.ROWNO);
        }
        bindRecord(q, rec);
        q.execute();
        own.commit();
        return true;
    };
    if (!report) {
        return write();
    }
    return ReportedCall(isChild(rec) ? "TDataSentakuListCtl.UpdateDataListChildRecord"
                                     : "TDataSentakuListCtl.UpdateDataListRecord",
                        isChild(rec) ? kChildUpdateFailed : kListUpdateFailed, &own,
                        TFailureEnd::Rollback, false, write);
}

bool TDataSentakuListCtl::DeleteDataListRecord(const TDataListRec& rec) {
    if (m_serverMode == 0 && isChild(rec)) {
        return DeleteDataListChildRecord(rec);
    }
    const int regular = frameworkSettings().DataListCnt;
    TOwnTransaction own(m_dm.IBTransactionDEF());
    return ReportedCall(
        "TDataSentakuListCtl.DeleteDataListRecord", kListDeleteFailed, &own, TFailureEnd::Rollback,
        false, [&] {
            own.begin();
            db::Query q(m_dm.IBDatabaseDEF(), m_dm.IBTransactionDEF());
            // The children of the rows that go, found before they go.
            std::vector<int> removed;
            q.setSql("SELECT REC FROM " + table() +
                     "\nWHERE (PASNAME=:PASNAME) AND (REC>:REC) AND (GROUPID=:GROUPID)" +
                     placeCondition());
            bindGroup(q);
            q.param("PASNAME").setString(rec.PASNAME);
            q.param("REC").setInt(regular);
            for (q.open(); !q.eof(); q.next()) {
                removed.push_back(q.field("REC").asInt());
            }
            q.setSql("DELETE FROM " + table() +
                     "\nWHERE (PASNAME=:PASNAME) AND (REC>:REC) AND (GROUPID=:GROUPID)" +
                     placeCondition());
            bindGroup(q);
            q.param("PASNAME").setString(rec.PASNAME);
            q.param("REC").setInt(regular);
            q.execute();
            if (m_dataPlace == 0) {
                for (const int number : removed) {
                    q.setSql("DELETE FROM CHILD_DATALIST\nWHERE REC=:REC AND GROUPID=:GROUPID");
                    bindGroup(q);
                    q.param("REC").setInt(number);
                    q.execute();
                }
            }
            if (m_serverMode == 1) {
                renumberAboveRegular(q);
            }
            own.commit();
            return true;
        });
}

// The rows above the regular ones close their gaps, from DataListCnt + 1
// upward in REC order; their children move with them.
void TDataSentakuListCtl::renumberAboveRegular(db::Query& q) {
    const int regular = frameworkSettings().DataListCnt;
    std::vector<int> above;
    q.setSql("SELECT REC FROM " + table() + "\nWHERE (REC>:REC) AND (GROUPID=:GROUPID)" +
             placeCondition() + "\nORDER BY REC");
    bindGroup(q);
    q.param("REC").setInt(regular);
    for (q.open(); !q.eof(); q.next()) {
        above.push_back(q.field("REC").asInt());
    }
    q.close();
    for (std::size_t i = 0; i < above.size(); ++i) {
        const int newRec = regular + 1 + static_cast<int>(i);
        if (newRec == above[i]) {
            continue;
        }
        q.setSql("UPDATE " + table() +
                 " SET REC=:NEWREC\nWHERE (REC=:OLDREC) AND (GROUPID=:GROUPID)" + placeCondition());
        bindGroup(q);
        q.param("NEWREC").setInt(newRec);
        q.param("OLDREC").setInt(above[i]);
        q.execute();
        if (m_dataPlace == 0) {
            q.setSql(
                "UPDATE CHILD_DATALIST SET REC=:NEWREC\n"
                "WHERE (REC=:OLDREC) AND (GROUPID=:GROUPID)");
            bindGroup(q);
            q.param("NEWREC").setInt(newRec);
            q.param("OLDREC").setInt(above[i]);
            q.execute();
        }
    }
}

bool TDataSentakuListCtl::RenumberDataList(std::string_view context) {
    if (m_serverMode != 1) {
        return true;
    }
    TOwnTransaction own(m_dm.IBTransactionDEF());
    return ReportedCall(context, kListUpdateFailed, &own, TFailureEnd::Rollback, false, [&] {
        own.begin();
        db::Query q(m_dm.IBDatabaseDEF(), m_dm.IBTransactionDEF());
        renumberAboveRegular(q);
        own.commit();
        return true;
    });
}

bool TDataSentakuListCtl::UpdateDataListChildRecord(TDataListRec& rec) {
    TOwnTransaction own(m_dm.IBTransactionDEF());
    return ReportedCall("TDataSentakuListCtl.UpdateDataListChildRecord", kChildUpdateFailed, &own,
                        TFailureEnd::Rollback, false, [&] {
                            own.begin();
                            db::Query q(m_dm.IBDatabaseDEF(), m_dm.IBTransactionDEF());
                            db::updateElseInsert(
                                q,
                                "UPDATE CHILD_DATALIST\nSET " + setList() +
                                    "\nWHERE REC=:REC AND ROWNO=:ROWNO AND GROUPID=:GROUPID",
                                "INSERT INTO CHILD_DATALIST" + columnList("REC,ROWNO,GROUPID"),
                                [&](db::Query& q) {
                                    bindGroup(q);
                                    q.param("REC").setInt(rec.REC);
                                    q.param("ROWNO").setInt(rec.ROWNO);
                                    bindRecord(q, rec);
                                });
                            own.commit();
                            return true;
                        });
}

bool TDataSentakuListCtl::DeleteDataListChildRecord(const TDataListRec& rec) {
    TOwnTransaction own(m_dm.IBTransactionDEF());
    return ReportedCall("TDataSentakuListCtl.DeleteDataListChildRecord", kChildDeleteFailed, &own,
                        TFailureEnd::Rollback, false, [&] {
                            own.begin();
                            db::Query q(m_dm.IBDatabaseDEF(), m_dm.IBTransactionDEF());
                            q.setSql(
                                "DELETE FROM CHILD_DATALIST\n"
                                "WHERE REC=:REC AND ROWNO=:ROWNO AND GROUPID=:GROUPID");
                            bindGroup(q);
                            q.param("REC").setInt(rec.REC);
                            q.param("ROWNO").setInt(rec.ROWNO);
                            q.execute();
                            own.commit();
                            return true;
                        });
}

int TDataSentakuListCtl::GetDataFolderName(int offset) {
    TOwnTransaction own(m_dm.IBTransactionDEF());
    return ReportedCall("TDataSentakuListCtl.GetDataFolderName", kMaxRecFailed, &own,
                        TFailureEnd::Rollback, 0, [&] {
                            own.begin();
                            db::Query q(m_dm.IBDatabaseDEF(), m_dm.IBTransactionDEF());
                            q.setSql("SELECT MAX(REC) AS RECMAX FROM " + table() +
                                     "\nWHERE (GROUPID=:GROUPID)" + placeCondition());
                            bindGroup(q);
                            q.open();
                            const int highest = q.field("RECMAX").asInt();
                            q.close();
                            own.commit();
                            return highest + offset;
                        });
}

bool TDataSentakuListCtl::IsDataPathToroku(std::string_view path) {
    TOwnTransaction own(m_dm.IBTransactionDEF());
    return ReportedCall("TDataSentakuListCtl.IsDataPathToroku", kTorokuFailed, &own,
                        TFailureEnd::Rollback, false, [&] {
                            own.begin();
                            db::Query q(m_dm.IBDatabaseDEF(), m_dm.IBTransactionDEF());
                            q.setSql("SELECT COUNT(REC) AS RECCNT FROM " + table() +
                                     "\nWHERE (GROUPID=:GROUPID) AND (UPPER(PASNAME)=:PASNAME)" +
                                     placeCondition());
                            bindGroup(q);
                            q.param("PASNAME").setString(platform::toUpperAscii(path));
                            q.open();
                            const bool registered = q.field("RECCNT").asInt() > 0;
                            q.close();
                            own.commit();
                            return registered;
                        });
}

int TDataSentakuListCtl::FindRecByPath(std::string_view path) {
    TOwnTransaction own(m_dm.IBTransactionDEF());
    return ReportedCall("TDataSentakuListCtl.FindRecByPath", kListReadFailed, &own,
                        TFailureEnd::Rollback, 0, [&] {
                            own.begin();
                            db::Query q(m_dm.IBDatabaseDEF(), m_dm.IBTransactionDEF());
                            q.setSql("SELECT REC FROM " + table() +
                                     "\nWHERE (GROUPID=:GROUPID) AND (UPPER(PASNAME)=:PASNAME)" +
                                     placeCondition() + "\nORDER BY REC");
                            bindGroup(q);
                            q.param("PASNAME").setString(
                                platform::toUpperAscii(platform::withoutTrailingDelimiter(path)));
                            q.open();
                            const int rec = q.eof() ? 0 : q.field("REC").asInt();
                            q.close();
                            own.commit();
                            return rec;
                        });
}

bool TDataSentakuListCtl::ConvLocalPathToSharePath(std::string_view path, std::string& sharePath,
                                                   int& kyoyuLock, int& netDrive) {
    if (m_shareList) {
        return true;
    }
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
    const bool network = mounts().isNetworkPath(folder);
    sharePath = mounts().universalName(folder);
    TOwnTransaction own(m_dm.IBTransactionDEF());
    return ReportedCall(
        "TDataSentakuListCtl.ConvLocalPathToSharePath", {}, &own, TFailureEnd::Rollback, false,
        [&] {
            own.begin();
            db::Query q(m_dm.IBDatabaseDEF(), m_dm.IBTransactionDEF());
            q.setSql(
                "SELECT COUNT(REC) AS RECCNT FROM DATALIST\n"
                "WHERE (GROUPID=:GROUPID1) AND (UPPER(PASNAME)=:PASNAME1)\n"
                "UNION ALL\n"
                "SELECT COUNT(REC) AS RECCNT FROM CHILD_DATALIST\n"
                "WHERE (GROUPID=:GROUPID2) AND (UPPER(PASNAME)=:PASNAME2)");
            const std::string upper = platform::toUpperAscii(sharePath);
            for (const char* n : {"1", "2"}) {
                q.param(std::string("GROUPID") + n).setInt(frameworkSettings().Sys.GroupId);
                q.param(std::string("PASNAME") + n).setString(upper);
            }
            int count = 0;
            for (q.open(); !q.eof(); q.next()) {
                count += q.field("RECCNT").asInt();
            }
            if (count == 0 && !network) {
                // A local working folder: the share of its row.
                const TDataListKey key = SplitLocalDataPath(folder);
                q.setSql(
                    "SELECT REC,PASNAME,NETDRIVE,KYOYULOCK FROM DATALIST\n"
                    "WHERE REC=:REC AND GROUPID=:GROUPID");
                bindGroup(q);
                q.param("REC").setInt(key.Rec);
                q.open();
                if (!q.eof() && key.Rec > 0) {
                    const std::string shared =
                        platform::withoutTrailingDelimiter(listPath(q.field("PASNAME").asString()));
                    sharePath = key.ChildFolder.empty()
                                    ? shared
                                    : platform::joinPath(shared, key.ChildFolder);
                    netDrive = q.field("NETDRIVE").asInt();
                    kyoyuLock = q.field("KYOYULOCK").asInt();
                }
            }
            q.close();
            own.commit();
            return true;
        });
}

bool TDataSentakuListCtl::findLocal(std::string_view path, TDataListRec& rec) {
    const std::string folder = platform::withoutTrailingDelimiter(path);
    if (folder.empty()) {
        return false;
    }
    TOwnTransaction own(m_dm.IBTransactionDEF());
    own.begin();
    db::Query q(m_dm.IBDatabaseDEF(), m_dm.IBTransactionDEF());
    const auto firstMatch = [&](bool child) {
        for (q.open(); !q.eof(); q.next()) {
            TDataListRec row;
            readRecord(q, row, child);
            if (row.LocalPath == folder) {
                rec = row;
                return true;
            }
        }
        return false;
    };
    // A folder registered as it is: a parent, else a child.
    q.setSql(std::string("SELECT REC,0 AS ROWNO,") + kColumns + "\nFROM " + table() +
             "\nWHERE (GROUPID=:GROUPID) AND (UPPER(PASNAME)=:PASNAME)" + placeCondition());
    bindGroup(q);
    q.param("PASNAME").setString(platform::toUpperAscii(folder));
    bool found = firstMatch(false);
    if (!found) {
        q.setSql(std::string("SELECT REC,ROWNO,") + kColumns +
                 "\nFROM CHILD_DATALIST\n"
                 "WHERE (GROUPID=:GROUPID) AND (UPPER(PASNAME)=:PASNAME)");
        bindGroup(q);
        q.param("PASNAME").setString(platform::toUpperAscii(folder));
        found = firstMatch(true);
    }
    // A local working folder, named after its row.
    const TDataListKey key = SplitLocalDataPath(folder);
    if (!found && m_serverMode == 0 && key.Rec > 0) {
        const bool child = !key.ChildFolder.empty();
        q.setSql(std::string(child ? "SELECT REC,ROWNO," : "SELECT REC,0 AS ROWNO,") + kColumns +
                 "\nFROM " + (child ? std::string("CHILD_DATALIST") : table()) +
                 "\nWHERE (GROUPID=:GROUPID) AND (REC=:REC)" +
                 (child ? std::string() : placeCondition()));
        bindGroup(q);
        q.param("REC").setInt(key.Rec);
        found = firstMatch(child);
    }
    q.close();
    own.commit();
    return found;
}

bool TDataSentakuListCtl::GetLocalPathToData(std::string_view path, TDataListRec& rec) {
    return ReportedCall("TDataSentakuListCtl.GetLocalPathToData", kListReadFailed, nullptr,
                        TFailureEnd::Rollback, false, [&] { return findLocal(path, rec); });
}

bool TDataSentakuListCtl::UpdateDataListFromInfo(std::string_view folder,
                                                 const TDataInfomationRec& info) {
    TDataListRec rec;
    if (!GetLocalPathToData(folder, rec)) {
        return true;
    }
    // An empty list name would turn the dataset into an empty area.
    rec.ENTTEXT = info.DATALISTNAME.empty() ? info.SHOUGOU : info.DATALISTNAME;
    rec.ShownName = rec.ENTTEXT;
    rec.SHOUGOU = info.SHOUGOU;
    rec.DATATYPE = info.DATAKBN;
    rec.CODETYPE = info.CODEKBN;
    rec.NENDO = info.NENDO;
    rec.KISHU = info.KISHU;
    rec.KIMATU = info.KIMATU;
    rec.PeriodText = periodText(rec.KISHU, rec.KIMATU);
    rec.TANTOU = info.TANTO;
    rec.VER_MAJOR = info.VerMajor;
    rec.VER_MINOR1 = info.VerMinor1;
    rec.VER_MINOR2 = info.VerMinor2;
    rec.VER_TEXT = info.VERSION2;
    rec.UPDATE_LOCK = info.UPDATE_LOCK;
    rec.DATACODE = info.CODE;
    return UpdateDataListRecord(rec);
}

// ---- shared data ----

std::string TDataSentakuListCtl::PeriodText(Date kishu, Date kimatu) {
    return periodText(kishu, kimatu);
}

int TDataSentakuListCtl::PrepareShareRecord(std::string_view localFolder, TDataSentakuRec& rec) {
    rec = TDataSentakuRec();
    rec.LocalPath = platform::withoutTrailingDelimiter(localFolder);
    if (!ConvLocalPathToSharePath(localFolder, rec.PASNAME, rec.KYOYULOCK, rec.NETDRIVE)) {
        rec = TDataSentakuRec();
        return 0;
    }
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
    rec.GASSAN = 0;
    if (!GetDataListRecord(0, rec, true) || !readChildren(rec)) {
        rec = TDataSentakuRec();
        return 0;
    }
    return 1;
}

// Children of a consolidation parent on its share: every subfolder with a
// dataset, numbered in folder order and written to CHILD_DATALIST.
void TDataSentakuListCtl::writeSharedChildren(TDataSentakuRec& rec, bool& damaged) {
    TDataInfomation info(m_serverMode, mounts());
    int rowNo = 0;
    for (const std::string& name : datasetSubfolders(info.AccessPath(rec.PASNAME))) {
        TDataListRec child;
        child.REC = rec.REC;
        child.ROWNO = ++rowNo;
        child.GROUPID = rec.GROUPID;
        child.GASSAN = 10;
        child.NETDRIVE = 1;
        child.PASNAME = platform::joinPath(rec.PASNAME, name);
        TDataInfomationRec state;
        if (info.ReadIniFile(m_dm, frameworkSettings().Sys.DbHostName, child.PASNAME, state)) {
            child.ENTTEXT = state.DATALISTNAME;
            child.SHOUGOU = state.SHOUGOU;
            child.DATACODE = state.CODE;
            child.DATATYPE = state.DATAKBN;
            child.CODETYPE = state.CODEKBN;
            child.NENDO = state.NENDO;
            child.KISHU = state.KISHU;
            child.KIMATU = state.KIMATU;
            child.PeriodText = periodText(child.KISHU, child.KIMATU);
            child.VER_MAJOR = state.VerMajor;
            child.VER_MINOR1 = state.VerMinor1;
            child.VER_MINOR2 = state.VerMinor2;
            child.VER_TEXT = state.VERSION2;
            if (state.STATUS == TDataInfomation::kDamaged) {
                child.DATA_STATUS = 1;
                damaged = true;
            }
        }
        child.ShownName = child.ENTTEXT;
        ApplyLocalPath(child);
        UpdateDataListChildRecord(child);
        rec.Children.push_back(std::move(child));
    }
}

int TDataSentakuListCtl::ReceiveSharedData(TDataSentakuRec& rec, bool quiet) {
    m_lastRefusal.clear();
    if (rec.PASNAME.empty() || rec.LocalPath.empty() || m_serverMode != 0) {
        return 0;
    }
    const std::string host = frameworkSettings().Sys.DbHostName;
    TDataInfomation info(m_serverMode, mounts());
    TDataInfomationRec share;
    const bool readable = info.ReadIniFile(m_dm, host, rec.PASNAME, share) ||
                          rec.ENTTEXT == kFreeArea || rec.ENTTEXT == kNewArea;
    if (!readable) {
        if (!quiet) {
            ShowDataStateBox({{{"【共有データパス】", rec.PASNAME}}, kShareUnreachable, {}});
        }
        return 0;
    }
    const auto stateBox = [&](int opCode, const std::string& name, const char* text) {
        if (!quiet) {
            ShowDataStateBox({{{"【データフォルダ】", rec.PASNAME},
                               {"【オペレータ】", loginCodeText(opCode)},
                               {"【オペレータ名】", name}},
                              text,
                              {}});
        }
    };
    rec.ENTTEXT = !share.DATALISTNAME.empty() ? share.DATALISTNAME
                  : !share.SHOUGOU.empty()    ? share.SHOUGOU
                                              : kFreeArea;
    rec.ShownName = rec.ENTTEXT;
    rec.SHOUGOU = share.SHOUGOU;
    UpdateDataListRecord(rec);
    for (const TDataListRec& child : rec.Children) {
        DeleteDataListChildRecord(child);
    }
    rec.Children.clear();
    bool damaged = share.STATUS == TDataInfomation::kDamaged;
    if (!damaged && isConsolidationParent(rec)) {
        writeSharedChildren(rec, damaged);
    }
    if (damaged) {
        stateBox(share.OPCODE, share.OPERATOR, kShareDamagedText);
        m_lastRefusal = platform::split(kShareDamagedText, '\n');
        return -1;
    }

    std::string refusal;
    int result = info.CopyFromShare(rec.PASNAME, rec.LocalPath, quiet, refusal);
    if (!refusal.empty()) {
        platform::showMessage(refusal, platform::MsgType::Warning);
    } else if (result == -1 && !info.LocalWorkKept()) {
        stateBox(share.SHARE_OPCODE, share.SHARE_OPERATOR,
                 share.STATUS == TDataInfomation::kDamaged ? kShareDamagedText : kShareInUse);
    }
    if (result == -1) {
        if (info.LocalWorkKept()) {
            m_lastRefusal = {"このコンピュータのデータ\"" + rec.LocalPath + "\"" + kLocalWorkKept};
        } else if (share.STATUS == TDataInfomation::kDamaged) {
            m_lastRefusal = platform::split(kShareDamagedText, '\n');
        } else {
            const std::string login = loginCodeText(share.SHARE_OPCODE);
            m_lastRefusal = {kShareInUse};
            if (!login.empty() || !share.SHARE_OPERATOR.empty()) {
                m_lastRefusal.push_back("【オペレータ】" + login + " " + share.SHARE_OPERATOR);
            }
        }
    }
    if (result == 1) {
        rec.KYOYULOCK = 1;
    }
    UpdateDataListRecord(rec);
    if (result == 1 && isConsolidationParent(rec)) {
        // Child folders of an earlier receive that the share no longer has
        // go, unless they hold work that was not sent back.
        const std::string localParent = info.AccessPath(rec.LocalPath);
        for (const std::string& name : datasetSubfolders(localParent)) {
            const std::string folder = platform::joinPath(localParent, name);
            const bool onShare =
                std::any_of(rec.Children.begin(), rec.Children.end(),
                            [&](const TDataListRec& c) { return c.LocalPath == folder; });
            if (!onShare && !info.HasUnsentWork(folder)) {
                TDatasetFiles::RemoveFolder(folder);
            }
        }
        for (TDataListRec& child : rec.Children) {
            const int copied = info.CopyFromShare(child.PASNAME, child.LocalPath, quiet, refusal);
            if (!refusal.empty()) {
                platform::showMessage(refusal, platform::MsgType::Warning);
            }
            child.KYOYULOCK = copied == 1 ? rec.KYOYULOCK : 0;
            UpdateDataListChildRecord(child);
            if (copied != 1) {
                break;
            }
        }
    }
    // A receive that did not take the share has put back what it marked on
    // it itself; a hold of another installation is never touched here.
    return result;
}

int TDataSentakuListCtl::SendSharedData(TDataSentakuRec& rec, bool quiet) {
    if (rec.PASNAME.empty() || rec.LocalPath.empty() || m_serverMode != 0) {
        return 0;
    }
    TDataInfomation info(m_serverMode, mounts());
    // Only the children that this installation received in this hold go back
    // (KYOYULOCK 1 on their rows): a child whose receive stopped or never
    // began is still the share's, and a child that another installation
    // holds is only a copy to look at here. The share's child folders are
    // never deleted: a folder without a local copy may hold the only copy.
    // The children go before the parent, so that a child that cannot go
    // keeps the whole held here and is sent with the next send.
    for (TDataListRec& child : rec.Children) {
        if (child.KYOYULOCK != 1 ||
            !platform::fileExists(platform::joinPath(info.AccessPath(child.LocalPath),
                                                     frameworkSettings().DataFile))) {
            continue;
        }
        if (info.CopyToShare(child.PASNAME, child.LocalPath, quiet) != 1) {
            return 0;
        }
        child.KYOYULOCK = 0;
        UpdateDataListChildRecord(child);
    }
    if (info.CopyToShare(rec.PASNAME, rec.LocalPath, quiet) != 1) {
        return 0;
    }
    rec.KYOYULOCK = 0;
    UpdateDataListRecord(rec);
    return 1;
}

// ---- the share list ----

bool TDataSentakuListCtl::UpdateServerDataListRecord(std::string_view driveLetter,
                                                     const TDataListRec& rec) {
    TOwnTransaction own(m_dm.IBTransactionDEF());
    return ReportedCall(
        "TDataSentakuListCtl.UpdateServerDataListRecord", kListUpdateFailed, &own,
        TFailureEnd::Rollback, false, [&] {
            own.begin();
            db::Query q(m_dm.IBDatabaseDEF(), m_dm.IBTransactionDEF());
            // Without a drive letter: every view of the same shared folder.
            q.setSql("UPDATE SERVERDATALIST\nSET " + setList() +
                     (driveLetter.empty()
                          ? "\nWHERE (GROUPID=:GROUPID) AND (UPPER(PASNAME)=:OLDPASNAME)"
                          : "\nWHERE (DRIVELETTER=:DRIVELETTER) AND (GROUPID=:GROUPID) AND "
                            "(REC=:REC)"));
            bindGroup(q);
            if (driveLetter.empty()) {
                q.param("OLDPASNAME").setString(platform::toUpperAscii(rec.PASNAME));
            } else {
                q.param("DRIVELETTER").setString(driveLetter);
                q.param("REC").setInt(rec.REC);
            }
            bindRecord(q, rec);
            q.execute();
            own.commit();
            return true;
        });
}

bool TDataSentakuListCtl::UpdateServerDataListChildRecord(std::string_view driveLetter,
                                                          const TDataListRec& rec) {
    TOwnTransaction own(m_dm.IBTransactionDEF());
    return ReportedCall(
        "TDataSentakuListCtl.UpdateServerDataListChildRecord", kChildUpdateFailed, &own,
        TFailureEnd::Rollback, false, [&] {
            own.begin();
            db::Query q(m_dm.IBDatabaseDEF(), m_dm.IBTransactionDEF());
            const std::string where =
                "\nWHERE DRIVELETTER=:DRIVELETTER AND REC=:REC AND ROWNO=:ROWNO AND "
                "GROUPID=:GROUPID";
            db::updateElseInsert(
                q, "UPDATE CHILD_SERVERDATALIST\nSET " + setList() + where,
                "INSERT INTO CHILD_SERVERDATALIST" + columnList("DRIVELETTER,REC,ROWNO,GROUPID"),
                [&](db::Query& q) {
                    bindGroup(q);
                    q.param("DRIVELETTER").setString(driveLetter);
                    q.param("REC").setInt(rec.REC);
                    q.param("ROWNO").setInt(rec.ROWNO);
                    bindRecord(q, rec);
                });
            own.commit();
            return true;
        });
}

bool TDataSentakuListCtl::DeleteServerDataListChildRecord(std::string_view driveLetter,
                                                          const TDataListRec& rec) {
    TOwnTransaction own(m_dm.IBTransactionDEF());
    return ReportedCall("TDataSentakuListCtl.DeleteServerDataListChildRecord", kChildDeleteFailed,
                        &own, TFailureEnd::Rollback, false, [&] {
                            own.begin();
                            db::Query q(m_dm.IBDatabaseDEF(), m_dm.IBTransactionDEF());
                            q.setSql(
                                "DELETE FROM CHILD_SERVERDATALIST\n"
                                "WHERE DRIVELETTER=:DRIVELETTER AND REC=:REC AND ROWNO=:ROWNO AND "
                                "GROUPID=:GROUPID");
                            bindGroup(q);
                            q.param("DRIVELETTER").setString(driveLetter);
                            q.param("REC").setInt(rec.REC);
                            q.param("ROWNO").setInt(rec.ROWNO);
                            q.execute();
                            own.commit();
                            return true;
                        });
}

}  // namespace rendo
