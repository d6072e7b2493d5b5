/*
 * Maps the 23 value columns of the data list tables onto TDataListRec fields through one table of
 * names and member pointers, kept in SELECT order. The SQL fragments are built from that table,
 * the two fixed lists once on first use. Read and Bind walk the same table and choose the accessor
 * by which variant alternative a column holds. Read also derives the display fields once the raw
 * values are in. Bind sets only the parameters a statement names, so one record can feed inserts
 * and updates alike.
 */
#include "data/TDataListColumns.h"

#include <algorithm>
#include <array>
#include <variant>

#include "data/TDataSentakuListCtl.h"
#include "data/TRegValue.h"
#include "db/Query.h"
#include "platform/FrameworkSettings.h"
#include "platform/StringUtil.h"

namespace rendo {
namespace {

// A column name and the record member it maps to; the variant's alternative (int, text or Date)
// decides how Read fetches it and how Bind sets it.
struct Column {
    const char* name;
    std::variant<int TDataListRec::*, std::string TDataListRec::*, Date TDataListRec::*> member;
};

// In the order every SELECT lists them.
const std::array<Column, 23> kColumns{{
    {"ENTTEXT", &TDataListRec::ENTTEXT},
    {"SHOUGOU", &TDataListRec::SHOUGOU},
    {"PASNAME", &TDataListRec::PASNAME},
    {"NETDRIVE", &TDataListRec::NETDRIVE},
    {"DATATYPE", &TDataListRec::DATATYPE},
    {"CODETYPE", &TDataListRec::CODETYPE},
    {"NENDO", &TDataListRec::NENDO},
    {"KISHU", &TDataListRec::KISHU},
    {"KIMATU", &TDataListRec::KIMATU},
    {"DATALOCK", &TDataListRec::DATALOCK},
    {"KYOYULOCK", &TDataListRec::KYOYULOCK},
    {"TANTOU", &TDataListRec::TANTOU},
    {"VER_MAJOR", &TDataListRec::VER_MAJOR},
    {"VER_MINOR1", &TDataListRec::VER_MINOR1},
    {"VER_MINOR2", &TDataListRec::VER_MINOR2},
    {"VER_TEXT", &TDataListRec::VER_TEXT},
    {"UPDATE_LOCK", &TDataListRec::UPDATE_LOCK},
    {"GASSAN", &TDataListRec::GASSAN},
    {"DATACODE", &TDataListRec::DATACODE},
    {"DATA_STATUS", &TDataListRec::DATA_STATUS},
    {"YOBI1", &TDataListRec::YOBI1},
    {"YOBI2", &TDataListRec::YOBI2},
    {"YOBI3", &TDataListRec::YOBI3},
}};

}  // namespace

const std::string& TDataListColumns::SelectList() {
    // Built on the first call and kept in a function-local static; the first two columns give
    // "ENTTEXT,SHOUGOU", with no leading comma because the separator is added only once out is
    // non-empty.
    static const std::string list = [] {
        std::string out;
        for (const Column& column : kColumns) {
            out += (out.empty() ? "" : ",") + std::string(column.name);
        }
        return out;
    }();
    return list;
}

const std::string& TDataListColumns::SetList() {
    static const std::string list = [] {
        std::string out;
        for (const Column& column : kColumns) {
            out += (out.empty() ? "" : ",") + std::string(column.name) + "=:" + column.name;
        }
        return out;
    }();
    return list;
}

// Keys lead both lists: InsertList("REC,GROUPID") gives
// "(REC,GROUPID,ENTTEXT,…)\nVALUES(:REC,:GROUPID,:ENTTEXT,…)", each key turned into a parameter of
// the same name.
std::string TDataListColumns::InsertList(std::string_view keys) {
    std::string names(keys), values;
    for (const std::string& key : platform::split(keys, ',')) {
        values += (values.empty() ? ":" : ",:") + key;
    }
    for (const Column& column : kColumns) {
        names += std::string(",") + column.name;
        values += std::string(",:") + column.name;
    }
    return "(" + names + ")\nVALUES(" + values + ")";
}

bool TDataListColumns::IsValueColumn(std::string_view column) {
    return std::any_of(kColumns.begin(), kColumns.end(),
                       [&](const Column& c) { return column == c.name; });
}

void TDataListColumns::Read(const db::Query& q, TDataListRec& rec, bool child) {
    rec.REC = q.field("REC").asInt();
    // A parent always gets ROWNO 0, whatever the statement selected, and GROUPID comes from this
    // installation's settings rather than from the row.
    rec.ROWNO = child ? q.field("ROWNO").asInt() : 0;
    rec.GROUPID = platform::frameworkSettings().Sys.GroupId;
    for (const Column& column : kColumns) {
        const auto value = q.field(column.name);
        if (const auto* number = std::get_if<int TDataListRec::*>(&column.member)) {
            rec.** number = value.asInt();
        } else if (const auto* text = std::get_if<std::string TDataListRec::*>(&column.member)) {
            rec.** text = value.asString();
        } else {
            rec.*std::get<Date TDataListRec::*>(column.member) = value.asDate();
        }
    }
    // Order matters: PASNAME is converted and the derived fields are set before ApplyLocalPath
    // receives the record.
    rec.PASNAME = ListPath(rec.PASNAME);
    rec.PeriodText = PeriodText(rec.KISHU, rec.KIMATU);
    rec.ShownName = rec.ENTTEXT;
    TDataSentakuListCtl::ApplyLocalPath(rec);
}

void TDataListColumns::Bind(db::Query& q, const TDataListRec& rec) {
    for (const Column& column : kColumns) {
        // Value columns the statement does not name are skipped, so a SET list of a few columns
        // binds just those.
        if (!q.hasParam(column.name)) {
            continue;
        }
        auto param = q.param(column.name);
        if (const auto* number = std::get_if<int TDataListRec::*>(&column.member)) {
            param.setInt(rec.**number);
        } else if (const auto* text = std::get_if<std::string TDataListRec::*>(&column.member)) {
            param.setString(rec.**text);
        } else if (const Date date = rec.*std::get<Date TDataListRec::*>(column.member);
                   isDateSet(date)) {
            param.setDate(date);
        } else {
            // A date that isDateSet rejects is bound as NULL rather than as its stored value.
            param.setNull();
        }
    }
}

std::string TDataListColumns::ListPath(std::string_view pasname) {
    // Each backslash becomes a slash, e.g. "\\srv\share\0012" becomes "//srv/share/0012".
    return platform::replaceAll(pasname, "\\", "/");
}

std::string TDataListColumns::PeriodText(Date kishu, Date kimatu) {
    // Empty only when neither date is set; with one of them set, both sides are still formatted.
    if (!isDateSet(kishu) && !isDateSet(kimatu)) {
        return {};
    }
    return RegDateText(kishu) + " ～ " + RegDateText(kimatu);
}

}  // namespace rendo
