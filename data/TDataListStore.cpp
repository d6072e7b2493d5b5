/*
 * Runs the data list's statements on a caller's query: listing rows with their children, reading,
 * finding, counting, inserting, updating, deleting and renumbering. A positive m_dataPlace
 * switches the parent table to DATALIST_EX and adds a DATAPLACEREC condition, while children
 * always live in CHILD_DATALIST. DeleteAbove and Renumber touch children only when m_dataPlace is
 * 0. Each method sets its SQL and then calls bindGroup, which binds GROUPID and DATAPLACEREC only
 * where the statement names them, so every statement is keyed to this installation's group. Column
 * lists and row reading come from TDataListColumns, which keeps every statement in step with one
 * column table.
 */
#include "data/TDataListStore.h"

#include "data/TDataListColumns.h"
#include "data/TDataListKey.h"
#include "db/Query.h"
#include "db/UpdateElseInsert.h"
#include "platform/FrameworkSettings.h"
#include "platform/StringUtil.h"

namespace rendo {
namespace {

// "SELECT <keys>,<the value columns>\nFROM <table>".
std::string selectFrom(std::string_view keys, std::string_view table) {
    // selectFrom("REC", "DATALIST") gives "SELECT REC,ENTTEXT,…,YOBI3\nFROM DATALIST"; the keys
    // may carry expressions such as "0 AS ROWNO".
    return "SELECT " + std::string(keys) + "," + TDataListColumns::SelectList() + "\nFROM " +
           std::string(table);
}

// The key of a child row.
constexpr const char* kChildKey = "\nWHERE REC=:REC AND ROWNO=:ROWNO AND GROUPID=:GROUPID";

std::string childUpdate(const std::string& set) {
    return "UPDATE CHILD_DATALIST\nSET " + set + kChildKey;
}

// Rows are read as parents, so each gets ROWNO 0 and an empty Children list.
void appendRows(db::Query& q, std::vector<TDataSentakuRec>& entries) {
    for (q.open(); !q.eof(); q.next()) {
        TDataSentakuRec rec;
        TDataListColumns::Read(q, rec, false);
        entries.push_back(std::move(rec));
    }
}

}  // namespace

std::string TDataListStore::table() const {
    return m_dataPlace > 0 ? "DATALIST_EX" : "DATALIST";
}

// Empty for the main list, so the same statements serve both tables.
std::string TDataListStore::placeCondition() const {
    return m_dataPlace > 0 ? " AND (DATAPLACEREC=:DATAPLACEREC)" : "";
}

std::string TDataListStore::rowKey() const {
    return "\nWHERE (REC=:REC) AND (GROUPID=:GROUPID)" + placeCondition();
}

// Each key is bound only if the statement has it, so this one helper serves every statement here.
void TDataListStore::bindGroup(db::Query& q) const {
    if (q.hasParam("GROUPID")) {
        q.param("GROUPID").setInt(platform::frameworkSettings().Sys.GroupId);
    }
    if (q.hasParam("DATAPLACEREC")) {
        q.param("DATAPLACEREC").setInt(m_dataPlace);
    }
}

// filters.Name selects the rows: 0 all, 1 named only, 2 empty areas only. With 0 and namedFirst,
// two statements run: the named rows in `order`, then the empty ones in emptyOrder. With 0 alone,
// one statement returns every row in `order`. Any other value reads no parent rows.
std::vector<TDataSentakuRec> TDataListStore::List(db::Query& q, const TDataListFilters& filters,
                                                  bool excludeReceived, bool namedFirst,
                                                  const std::string& order,
                                                  const std::string& emptyOrder) const {
    std::string extra;
    if (excludeReceived) {
        extra += " AND (KYOYULOCK<>1)";
    }
    if (filters.Nendo != 0) {
        extra += " AND (NENDO=:NENDO)";
    }
    if (!filters.Shougou.empty()) {
        extra += " AND (SHOUGOU=:SHOUGOU)";
    }
    extra += placeCondition();
    // Called after each setSql, so each statement gets its group, place and filter parameters.
    const auto bindFilters = [&] {
        bindGroup(q);
        if (q.hasParam("NENDO")) {
            q.param("NENDO").setInt(filters.Nendo);
        }
        if (q.hasParam("SHOUGOU")) {
            q.param("SHOUGOU").setString(filters.Shougou);
        }
    };
    std::vector<TDataSentakuRec> entries;
    if (filters.Name == 0 || filters.Name == 1) {
        q.setSql(selectFrom("REC", table()) + "\nWHERE (GROUPID=:GROUPID)" +
                 (filters.Name == 1 || namedFirst ? " AND (ENTTEXT<>'')" : "") + extra + "\n" +
                 order);
        bindFilters();
        appendRows(q, entries);
    }
    if ((filters.Name == 0 && namedFirst) || filters.Name == 2) {
        q.setSql(selectFrom("REC", table()) + "\nWHERE (GROUPID=:GROUPID) AND (ENTTEXT='')" +
                 extra + "\n" + emptyOrder);
        bindFilters();
        appendRows(q, entries);
    }
    // Children are read once for the whole group and attached to the parents already listed;
    // children of rows that were filtered out are dropped.
    q.setSql(selectFrom("REC,ROWNO", "CHILD_DATALIST") +
             "\nWHERE (GROUPID=:GROUPID)\nORDER BY REC,PASNAME");
    bindGroup(q);
    AttachChildren(q, entries);
    return entries;
}

// Each child is appended to every entry with its REC, so a parent's children keep the REC,PASNAME
// order in which they arrive.
void TDataListStore::AttachChildren(db::Query& q, std::vector<TDataSentakuRec>& entries) {
    for (q.open(); !q.eof(); q.next()) {
        TDataListRec child;
        TDataListColumns::Read(q, child, true);
        for (TDataSentakuRec& parent : entries) {
            if (parent.REC == child.REC) {
                parent.Children.push_back(child);
            }
        }
    }
    q.close();
}

// rec supplies REC, and ROWNO for a child, as the key; when no row matches, rec is left as it was
// and false is returned.
bool TDataListStore::Read(db::Query& q, TDataListRec& rec, bool child) const {
    if (child) {
        q.setSql(selectFrom("REC,ROWNO", "CHILD_DATALIST") + kChildKey);
        q.param("ROWNO").setInt(rec.ROWNO);
    } else {
        q.setSql(selectFrom("REC,0 AS ROWNO", table()) + rowKey());
    }
    bindGroup(q);
    q.param("REC").setInt(rec.REC);
    q.open();
    const bool found = !q.eof();
    if (found) {
        TDataListColumns::Read(q, rec, child);
    }
    q.close();
    return found;
}

// Replaces the entry's children with those stored under its REC, in ROWNO order.
void TDataListStore::ReadChildren(db::Query& q, TDataSentakuRec& rec) const {
    q.setSql(selectFrom("REC,ROWNO", "CHILD_DATALIST") +
             "\nWHERE (REC=:REC) AND (GROUPID=:GROUPID)\nORDER BY ROWNO");
    bindGroup(q);
    q.param("REC").setInt(rec.REC);
    rec.Children.clear();
    for (q.open(); !q.eof(); q.next()) {
        TDataListRec child;
        TDataListColumns::Read(q, child, true);
        rec.Children.push_back(std::move(child));
    }
    q.close();
}

// Tries three searches in turn and stops at the first hit: a parent registered at the folder, then
// a child, then, for a stand-alone installation, the row the local working folder is named after.
// PASNAME is compared upper-cased on both sides, and a candidate counts only when its derived
// LocalPath equals folder exactly. E.g. ".../data/0012/0003" gives REC 12 and a search among REC
// 12's children.
bool TDataListStore::FindLocal(db::Query& q, const std::string& folder, bool standAlone,
                               TDataListRec& rec) const {
    const auto firstMatch = [&](bool child) {
        for (q.open(); !q.eof(); q.next()) {
            TDataListRec row;
            TDataListColumns::Read(q, row, child);
            if (row.LocalPath == folder) {
                rec = row;
                return true;
            }
        }
        return false;
    };
    // A folder registered as it is: a parent, else a child.
    q.setSql(selectFrom("REC,0 AS ROWNO", table()) +
             "\nWHERE (GROUPID=:GROUPID) AND (UPPER(PASNAME)=:PASNAME)" + placeCondition());
    bindGroup(q);
    q.param("PASNAME").setString(platform::toUpperAscii(folder));
    bool found = firstMatch(false);
    if (!found) {
        q.setSql(selectFrom("REC,ROWNO", "CHILD_DATALIST") +
                 "\nWHERE (GROUPID=:GROUPID) AND (UPPER(PASNAME)=:PASNAME)");
        bindGroup(q);
        q.param("PASNAME").setString(platform::toUpperAscii(folder));
        found = firstMatch(true);
    }
    // A local working folder, named after its row.
    const TDataListKey key = SplitLocalDataPath(folder);
    if (!found && standAlone && key.Rec > 0) {
        // A child folder after the row number means the folder belongs to a child.
        const bool child = !key.ChildFolder.empty();
        q.setSql(child ? selectFrom("REC,ROWNO", "CHILD_DATALIST") +
                             "\nWHERE (GROUPID=:GROUPID) AND (REC=:REC)"
                       : selectFrom("REC,0 AS ROWNO", table()) +
                             "\nWHERE (GROUPID=:GROUPID) AND (REC=:REC)" + placeCondition());
        bindGroup(q);
        q.param("REC").setInt(key.Rec);
        found = firstMatch(child);
    }
    q.close();
    return found;
}

// The lowest REC registered at the path in the current table, compared case-insensitively; nullopt
// when there is none.
std::optional<int> TDataListStore::FirstRecOfPath(db::Query& q, std::string_view path) const {
    q.setSql("SELECT REC FROM " + table() +
             "\nWHERE (GROUPID=:GROUPID) AND (UPPER(PASNAME)=:PASNAME)" + placeCondition() +
             "\nORDER BY REC");
    bindGroup(q);
    q.param("PASNAME").setString(platform::toUpperAscii(path));
    q.open();
    const std::optional<int> rec =
        q.eof() ? std::nullopt : std::optional<int>(q.field("REC").asInt());
    q.close();
    return rec;
}

// Counts across DATALIST and CHILD_DATALIST, never DATALIST_EX. Each UNION branch has its own
// named parameters, both bound in the loop, and the two count rows are summed: e.g. 2 parents and
// 1 child give 3.
int TDataListStore::CountRegistered(db::Query& q, std::string_view path) const {
    q.setSql(
        "SELECT COUNT(REC) AS RECCNT FROM DATALIST\n"
        "WHERE (GROUPID=:GROUPID1) AND (UPPER(PASNAME)=:PASNAME1)\n"
        "UNION ALL\n"
        "SELECT COUNT(REC) AS RECCNT FROM CHILD_DATALIST\n"
        "WHERE (GROUPID=:GROUPID2) AND (UPPER(PASNAME)=:PASNAME2)");
    const std::string upper = platform::toUpperAscii(path);
    for (const char* n : {"1", "2"}) {
        q.param(std::string("GROUPID") + n).setInt(platform::frameworkSettings().Sys.GroupId);
        q.param(std::string("PASNAME") + n).setString(upper);
    }
    int count = 0;
    for (q.open(); !q.eof(); q.next()) {
        count += q.field("RECCNT").asInt();
    }
    q.close();
    return count;
}

// Reads from DATALIST whatever m_dataPlace is, with the folder converted by ListPath; nullopt when
// the row is missing.
std::optional<TDataListStore::ShareColumns> TDataListStore::ReadShareColumns(db::Query& q,
                                                                             int rec) const {
    q.setSql(
        "SELECT REC,PASNAME,NETDRIVE,KYOYULOCK FROM DATALIST\n"
        "WHERE REC=:REC AND GROUPID=:GROUPID");
    bindGroup(q);
    q.param("REC").setInt(rec);
    q.open();
    std::optional<ShareColumns> columns;
    if (!q.eof()) {
        columns = ShareColumns{TDataListColumns::ListPath(q.field("PASNAME").asString()),
                               q.field("NETDRIVE").asInt(), q.field("KYOYULOCK").asInt()};
    }
    q.close();
    return columns;
}

// The highest REC of this group in the current table.
int TDataListStore::HighestRec(db::Query& q) const {
    q.setSql("SELECT MAX(REC) AS RECMAX FROM " + table() + "\nWHERE (GROUPID=:GROUPID)" +
             placeCondition());
    bindGroup(q);
    q.open();
    const int highest = q.field("RECMAX").asInt();
    q.close();
    return highest;
}

// The folder exactly as stored, without the ListPath conversion that Read applies; nullopt when
// the row is missing.
std::optional<std::string> TDataListStore::StoredFolder(db::Query& q, int rec) const {
    q.setSql("SELECT PASNAME FROM " + table() + rowKey());
    bindGroup(q);
    q.param("REC").setInt(rec);
    q.open();
    std::optional<std::string> folder;
    if (!q.eof()) {
        folder = q.field("PASNAME").asString();
    }
    q.close();
    return folder;
}

// The key columns gain DATAPLACEREC for a place table. bindGroup binds it and GROUPID, REC is
// bound here, and Bind fills the value columns.
void TDataListStore::Insert(db::Query& q, const TDataListRec& rec) const {
    q.setSql(
        "INSERT INTO " + table() +
        TDataListColumns::InsertList(m_dataPlace > 0 ? "DATAPLACEREC,REC,GROUPID" : "REC,GROUPID"));
    bindGroup(q);
    q.param("REC").setInt(rec.REC);
    TDataListColumns::Bind(q, rec);
    q.execute();
}

void TDataListStore::Update(db::Query& q, const TDataListRec& rec) const {
    UpdateColumns(q, rec, false, TDataListColumns::SetList());
    if (rec.SHOUGOU.empty() && !isDateSet(rec.KISHU) && !isDateSet(rec.KIMATU)) {
        // An emptied area keeps no children.
        deleteChildren(q, rec.REC);
    }
}

// set may name any subset of the value columns, and only those are bound; ROWNO is bound only for
// the child key, which names it.
void TDataListStore::UpdateColumns(db::Query& q, const TDataListRec& rec, bool child,
                                   const std::string& set) const {
    q.setSql(child ? childUpdate(set) : "UPDATE " + table() + "\nSET " + set + rowKey());
    bindGroup(q);
    q.param("REC").setInt(rec.REC);
    if (q.hasParam("ROWNO")) {
        q.param("ROWNO").setInt(rec.ROWNO);
    }
    TDataListColumns::Bind(q, rec);
    q.execute();
}

void TDataListStore::deleteChildren(db::Query& q, int rec) const {
    q.setSql("DELETE FROM CHILD_DATALIST\nWHERE REC=:REC AND GROUPID=:GROUPID");
    bindGroup(q);
    q.param("REC").setInt(rec);
    q.execute();
}

// Removes every row at the folder whose REC is above regular, with the folder compared exactly as
// given, and, for the main list only, their children. E.g. regular 10 with rows 11 and 14 at the
// folder removes both.
void TDataListStore::DeleteAbove(db::Query& q, std::string_view pasname, int regular) const {
    // The children of the rows that go, found before they go.
    const std::string where =
        "\nWHERE (PASNAME=:PASNAME) AND (REC>:REC) AND (GROUPID=:GROUPID)" + placeCondition();
    std::vector<int> removed;
    q.setSql("SELECT REC FROM " + table() + where);
    bindGroup(q);
    q.param("PASNAME").setString(pasname);
    q.param("REC").setInt(regular);
    for (q.open(); !q.eof(); q.next()) {
        removed.push_back(q.field("REC").asInt());
    }
    q.setSql("DELETE FROM " + table() + where);
    bindGroup(q);
    q.param("PASNAME").setString(pasname);
    q.param("REC").setInt(regular);
    q.execute();
    if (m_dataPlace == 0) {
        for (const int number : removed) {
            deleteChildren(q, number);
        }
    }
}

// Closes the gaps above regular: rows 12, 13 and 15 above 10 become 11, 12 and 13. Going up in REC
// order keeps each target free, since every lower REC has already moved below it. Rows at or below
// regular, and rows already in place, are untouched.
void TDataListStore::Renumber(db::Query& q, int regular) const {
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
        // Parents first, then, for the main list only, the children that share the old REC.
        for (const bool children : {false, true}) {
            if (children && m_dataPlace != 0) {
                continue;
            }
            q.setSql("UPDATE " + (children ? std::string("CHILD_DATALIST") : table()) +
                     " SET REC=:NEWREC\nWHERE (REC=:OLDREC) AND (GROUPID=:GROUPID)" +
                     (children ? "" : placeCondition()));
            bindGroup(q);
            q.param("NEWREC").setInt(newRec);
            q.param("OLDREC").setInt(above[i]);
            q.execute();
        }
    }
}

// Writes a child by its key through updateElseInsert; the one binder serves both statements, which
// name the same parameters.
void TDataListStore::WriteChild(db::Query& q, const TDataListRec& rec) const {
    db::updateElseInsert(
        q, "UPDATE CHILD_DATALIST\nSET " + TDataListColumns::SetList() + kChildKey,
        "INSERT INTO CHILD_DATALIST" + TDataListColumns::InsertList("REC,ROWNO,GROUPID"),
        [&](db::Query& q) {
            bindGroup(q);
            q.param("REC").setInt(rec.REC);
            q.param("ROWNO").setInt(rec.ROWNO);
            TDataListColumns::Bind(q, rec);
        });
}

// Removes only the one child keyed by REC, ROWNO and group.
void TDataListStore::DeleteChild(db::Query& q, const TDataListRec& rec) const {
    q.setSql(std::string("DELETE FROM CHILD_DATALIST") + kChildKey);
    bindGroup(q);
    q.param("REC").setInt(rec.REC);
    q.param("ROWNO").setInt(rec.ROWNO);
    q.execute();
}

}  // namespace rendo
