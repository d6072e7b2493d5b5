#pragma once

#include <string>
#include <string_view>

#include "data/TDataListRec.h"

namespace rendo {

namespace db {
class Query;
}

// The columns of the data list tables (DATALIST, DATALIST_EX, CHILD_DATALIST
// and the share lists) and how each maps onto TDataListRec: one table that
// every statement reads, writes and binds from, so a column added to the
// schema is added in one place.
class TDataListColumns {
public:
    // "ENTTEXT,SHOUGOU,…": the value columns, for a SELECT after the keys.
    static const std::string& SelectList();
    // "ENTTEXT=:ENTTEXT,…": the value columns, for an UPDATE's SET.
    static const std::string& SetList();
    // "(<keys>,ENTTEXT,…)\nVALUES(:<keys>,:ENTTEXT,…)" for an INSERT; `keys`
    // is a comma-separated list of key columns.
    static std::string InsertList(std::string_view keys);
    // Whether `column` is one of the value columns (not REC, ROWNO or GROUPID).
    static bool IsValueColumn(std::string_view column);

    // Reads the current row of an open query (REC and the value columns,
    // ROWNO for a child) into `rec`, with the folder in this system's
    // delimiters, the group of this installation, the period text, the shown
    // name and the local folder.
    static void Read(const db::Query& q, TDataListRec& rec, bool child);
    // Binds the record's values to the value parameters the statement has.
    static void Bind(db::Query& q, const TDataListRec& rec);

    // A registered folder with the delimiters of this system: the list may
    // hold the share's own form with backslashes.
    static std::string ListPath(std::string_view pasname);
    // The period as lists show it: "2023/01/01 ～ 2023/12/31"; empty without dates.
    static std::string PeriodText(Date kishu, Date kimatu);
};

}  // namespace rendo
