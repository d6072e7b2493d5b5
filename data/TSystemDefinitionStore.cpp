/*
 * Reads and writes SYSDEF rows through a column table that maps each column to an int member or to
 * a pack/unpack pair of TSysDefRec. One loop thus serves the select, the insert and the update.
 * SYSTEMINI rows carry five RESERVE numbers and SSTR. ReadOrCreate inserts a missing operator row
 * and re-reads it. Write only updates, so the operator's row must already exist.
 */
#include "data/TSystemDefinitionStore.h"

#include <chrono>
#include <thread>

#include "db/FbError.h"
#include "db/Query.h"
#include "db/UpdateElseInsert.h"

namespace rendo {
namespace {

// A SYSDEF column: a plain number of the row, or a number built from its
// switches. `made`: a new operator's row is made with its default (the
// others keep the table's defaults).
struct SysDefColumn {
    const char* name;
    // Each entry sets either member or the pack/unpack pair. get and set choose by whether member
    // is null.
    int TSysDefRec::*member;
    int (TSysDefRec::*pack)() const;
    void (TSysDefRec::*unpack)(int);
    bool made;

    int get(const TSysDefRec& row) const { return member ? row.*member : (row.*pack)(); }
    void set(TSysDefRec& row, int value) const {
        if (member) {
            row.*member = value;
        } else {
            (row.*unpack)(value);
        }
    }
};

// The entry order is the column order in every statement built here. The Reserve entries are not
// made, so a new row takes the table's defaults for them.
const SysDefColumn kSysDefColumns[] = {
    {"SankakuPlus", &TSysDefRec::SankakuPlus, nullptr, nullptr, true},
    {"ColHeaderColor", &TSysDefRec::ColHeaderColor, nullptr, nullptr, true},
    {"ColHeaderGradColor1", &TSysDefRec::ColHeaderGradColor1, nullptr, nullptr, true},
    {"ColHeaderGradColor2", &TSysDefRec::ColHeaderGradColor2, nullptr, nullptr, true},
    {"NetColor1", &TSysDefRec::NetColor1, nullptr, nullptr, true},
    {"NetColor2", &TSysDefRec::NetColor2, nullptr, nullptr, true},
    {"PLineColor1", &TSysDefRec::PLineColor1, nullptr, nullptr, true},
    {"PLineColor2", &TSysDefRec::PLineColor2, nullptr, nullptr, true},
    {"DICSWITCH", &TSysDefRec::DICSWITCH, nullptr, nullptr, true},
    {"DicTekAuto", &TSysDefRec::DicTekAuto, nullptr, nullptr, true},
    {"DicTorAuto", &TSysDefRec::DicTorAuto, nullptr, nullptr, true},
    {"Reserve1", &TSysDefRec::Reserve1, nullptr, nullptr, false},
    {"Reserve2", nullptr, &TSysDefRec::reserve2, &TSysDefRec::setReserve2, false},
    {"Reserve3", &TSysDefRec::Reserve3, nullptr, nullptr, false},
    {"Reserve4", nullptr, &TSysDefRec::reserve4, &TSysDefRec::setReserve4, false},
    {"Reserve5", &TSysDefRec::Reserve5, nullptr, nullptr, false},
};

constexpr const char* kSystemIniColumns[] = {"RESERVE1", "RESERVE2", "RESERVE3", "RESERVE4",
                                             "RESERVE5"};

}  // namespace

std::optional<TSysDefRec> TSystemDefinitionStore::ReadOrCreate(db::Query& q, int opCode,
                                                               int attempts) {
    q.setSql("SELECT * FROM SYSDEF WHERE OPCODE=:OPCODE");
    q.param("OPCODE").setInt(opCode);
    q.open();
    // Loops while no row is found. Attempt 0 inserts at once; attempt k > 0 waits 50·k ms first.
    // When attempt reaches `attempts`, nullopt is returned. With 3 attempts: inserts after 0, 50
    // and 100 ms, then nullopt. With 0 attempts, a missing row gives nullopt without any insert.
    for (int attempt = 0; q.eof(); ++attempt) {
        q.close();
        if (attempt == attempts) {
            return std::nullopt;
        }
        if (attempt > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50 * attempt));
        }
        std::string names = "OPCODE", values = ":OPCODE";
        for (const SysDefColumn& column : kSysDefColumns) {
            if (column.made) {
                names += std::string(",") + column.name;
                values += std::string(",:") + column.name;
            }
        }
        const TSysDefRec defaults;
        // A separate query on the same database and transaction, so q keeps its select and
        // parameter for the re-open.
        db::Query insert(q.database(), q.transaction());
        insert.setSql("INSERT INTO SYSDEF(" + names + ")\nVALUES(" + values + ")");
        insert.param("OPCODE").setInt(opCode);
        for (const SysDefColumn& column : kSysDefColumns) {
            if (column.made) {
                insert.param(column.name).setInt(column.get(defaults));
            }
        }
        try {
            insert.execute();
        } catch (const db::FbError& error) {
            // A write conflict is swallowed and the loop re-opens the select; any other database
            // error propagates.
            if (!error.isWriteConflict()) {
                throw;
            }
        }
        q.open();
    }
    TSysDefRec row;
    row.OPCODE = q.field("OPCODE").asInt();
    for (const SysDefColumn& column : kSysDefColumns) {
        // Every table column is read, with Reserve2 and Reserve4 unpacked into their switches.
        column.set(row, q.field(column.name).asInt());
    }
    row.ZenkaiDrive = q.field("ZenkaiDrive").asString();
    q.close();
    return row;
}

void TSystemDefinitionStore::Write(db::Query& q, int opCode, const TSysDefRec& row) {
    std::string set;
    for (const SysDefColumn& column : kSysDefColumns) {
        // Each column ends in a comma, which ZenkaiDrive follows as the last assignment.
        set += std::string(column.name) + "=:" + column.name + ",";
    }
    q.setSql("UPDATE SYSDEF SET\n" + set + "ZenkaiDrive=:ZenkaiDrive\nWHERE OPCODE=:OPCODE");
    q.param("OPCODE").setInt(opCode);
    for (const SysDefColumn& column : kSysDefColumns) {
        q.param(column.name).setInt(column.get(row));
    }
    q.param("ZenkaiDrive").setString(row.ZenkaiDrive);
    q.execute();
}

TSystemIniRec TSystemDefinitionStore::ReadSystemIni(db::Query& q, int rec) {
    std::string names;
    for (const char* name : kSystemIniColumns) {
        names += std::string(name) + ",";
    }
    // The same text for every row keeps the prepared statement.
    q.setSql("SELECT " + names + "SSTR FROM SYSTEMINI\nWHERE REC=:REC");
    q.param("REC").setInt(rec);
    q.open();
    TSystemIniRec row;
    // REC 0 marks that SYSTEMINI has no row for the asked number.
    row.REC = q.eof() ? 0 : rec;
    int* const values[] = {&row.RESERVE1, &row.RESERVE2, &row.RESERVE3, &row.RESERVE4,
                           &row.RESERVE5};
    for (std::size_t i = 0; i < std::size(kSystemIniColumns); ++i) {
        *values[i] = q.field(kSystemIniColumns[i]).asInt();
    }
    row.SSTR = q.field("SSTR").asString();
    q.close();
    return row;
}

void TSystemDefinitionStore::WriteSystemIni(db::Query& q, const TSystemIniRec& row) {
    std::string set, names, values;
    for (const char* name : kSystemIniColumns) {
        set += std::string(name) + "=:" + name + ",";
        names += std::string(",") + name;
        values += std::string(",:") + name;
    }
    // The values are in kSystemIniColumns order, so index i binds the column of the same index.
    const int columns[] = {row.RESERVE1, row.RESERVE2, row.RESERVE3, row.RESERVE4, row.RESERVE5};
    db::updateElseInsert(
        q, "UPDATE SYSTEMINI SET " + set + "SSTR=:SSTR\nWHERE REC=:REC",
        "INSERT INTO SYSTEMINI(REC" + names + ",SSTR)\nVALUES(:REC" + values + ",:SSTR)",
        [&](db::Query& q) {
            q.param("REC").setInt(row.REC);
            for (std::size_t i = 0; i < std::size(kSystemIniColumns); ++i) {
                q.param(kSystemIniColumns[i]).setInt(columns[i]);
            }
            q.param("SSTR").setString(row.SSTR);
        });
}

}  // namespace rendo
