/*
 * Builds and runs the SQL for the group's SERVERDATALIST rows and their CHILD_SERVERDATALIST rows
 * under one drive letter, always on the caller's query. List reads the parent table in two passes,
 * then reads all the children in one query and hands them to TDataListStore::AttachChildren.
 * Update, WriteChild and DeleteChild take their column lists and bindings from TDataListColumns. A
 * child row is addressed by drive letter, REC, ROWNO and group.
 */
#include "data/TShareListStore.h"

#include "data/TDataListColumns.h"
#include "data/TDataListStore.h"
#include "data/TDataSentakuListCtl.h"
#include "db/Query.h"
#include "db/UpdateElseInsert.h"
#include "platform/FrameworkSettings.h"
#include "platform/StringUtil.h"

namespace rendo {
namespace {

// The key of one child row, shared by the update in WriteChild and by DeleteChild so both address
// the same row; bindChildKey fills its four parameters.
constexpr const char* kChildKey =
    "\nWHERE DRIVELETTER=:DRIVELETTER AND REC=:REC AND ROWNO=:ROWNO AND GROUPID=:GROUPID";

void bindGroup(db::Query& q) {
    // Every statement here is limited to the group in Sys.GroupId of the framework settings.
    q.param("GROUPID").setInt(platform::frameworkSettings().Sys.GroupId);
}

void bindChildKey(db::Query& q, std::string_view driveLetter, const TDataListRec& rec) {
    bindGroup(q);
    q.param("DRIVELETTER").setString(driveLetter);
    q.param("REC").setInt(rec.REC);
    q.param("ROWNO").setInt(rec.ROWNO);
}

}  // namespace

std::vector<TDataSentakuRec> TShareListStore::List(db::Query& q, std::string_view driveLetter,
                                                   const std::string& order, bool descending) {
    const std::string dir = descending ? " DESC" : "";
    std::vector<TDataSentakuRec> entries;
    // The first pass reads the named rows in the caller's `order`, which must bring its own ORDER
    // BY. The second pass reads the placeholder rows (empty ENTTEXT, free area, new area), always
    // by PASNAME then REC. `descending` applies only to this second pass.
    for (const bool placeholders : {false, true}) {
        q.setSql("SELECT REC," + TDataListColumns::SelectList() +
                 "\nFROM SERVERDATALIST\n"
                 "WHERE (DRIVELETTER=:DRIVELETTER) AND (GROUPID=:GROUPID)" +
                 (placeholders ? " AND (ENTTEXT='' OR ENTTEXT=:FREEAREA OR ENTTEXT=:NEWAREA)\n"
                                 "ORDER BY PASNAME" +
                                     dir + ",REC" + dir
                               : " AND (ENTTEXT<>'' AND ENTTEXT<>:FREEAREA AND "
                                 "ENTTEXT<>:NEWAREA)\n" +
                                     order));
        bindGroup(q);
        q.param("DRIVELETTER").setString(driveLetter);
        q.param("FREEAREA").setString(TDataSentakuListCtl::kFreeArea);
        q.param("NEWAREA").setString(TDataSentakuListCtl::kNewArea);
        for (q.open(); !q.eof(); q.next()) {
            TDataSentakuRec rec;
            TDataListColumns::Read(q, rec, false);
            entries.push_back(std::move(rec));
        }
    }
    // Children of every parent under the letter, ordered by REC so each parent's children arrive
    // together.
    q.setSql("SELECT REC,ROWNO," + TDataListColumns::SelectList() +
             "\nFROM CHILD_SERVERDATALIST\n"
             "WHERE (DRIVELETTER=:DRIVELETTER) AND (GROUPID=:GROUPID)\n"
             "ORDER BY REC,PASNAME");
    bindGroup(q);
    q.param("DRIVELETTER").setString(driveLetter);
    TDataListStore::AttachChildren(q, entries);
    return entries;
}

void TShareListStore::Update(db::Query& q, std::string_view driveLetter, const TDataListRec& rec) {
    // Without a drive letter the row is matched on upper-cased PASNAME, so the views of that
    // folder under every letter change together. The parameter is upper-cased to match
    // UPPER(PASNAME).
    q.setSql("UPDATE SERVERDATALIST\nSET " + TDataListColumns::SetList() +
             (driveLetter.empty() ? "\nWHERE (GROUPID=:GROUPID) AND (UPPER(PASNAME)=:OLDPASNAME)"
                                  : "\nWHERE (DRIVELETTER=:DRIVELETTER) AND (GROUPID=:GROUPID) AND "
                                    "(REC=:REC)"));
    bindGroup(q);
    if (driveLetter.empty()) {
        q.param("OLDPASNAME").setString(platform::toUpperAscii(rec.PASNAME));
    } else {
        q.param("DRIVELETTER").setString(driveLetter);
        q.param("REC").setInt(rec.REC);
    }
    TDataListColumns::Bind(q, rec);
    q.execute();
}

void TShareListStore::WriteChild(db::Query& q, std::string_view driveLetter,
                                 const TDataListRec& rec) {
    // One binder fills the key and the value parameters for both the update and the insert. The
    // insert's extra key columns are the four that bindChildKey sets.
    db::updateElseInsert(
        q, "UPDATE CHILD_SERVERDATALIST\nSET " + TDataListColumns::SetList() + kChildKey,
        "INSERT INTO CHILD_SERVERDATALIST" +
            TDataListColumns::InsertList("DRIVELETTER,REC,ROWNO,GROUPID"),
        [&](db::Query& q) {
            bindChildKey(q, driveLetter, rec);
            TDataListColumns::Bind(q, rec);
        });
}

void TShareListStore::DeleteChild(db::Query& q, std::string_view driveLetter,
                                  const TDataListRec& rec) {
    // The std::string is needed because a literal cannot be added to the const char* key.
    q.setSql(std::string("DELETE FROM CHILD_SERVERDATALIST") + kChildKey);
    bindChildKey(q, driveLetter, rec);
    q.execute();
}

}  // namespace rendo
