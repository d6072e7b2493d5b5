#pragma once

#include <optional>

#include "data/TSysDefRec.h"
#include "data/TSystemIniRec.h"

namespace rendo {

namespace db {
class Query;
}

// The statements on the system definitions of the system database: each
// operator's screen settings (SYSDEF) and the installation-wide rows
// (SYSTEMINI). Each call runs on the caller's query, in the caller's
// transaction, and throws the database's errors.
class TSystemDefinitionStore {
public:
    // The operator's row, made with the defaults the first time. Two logons
    // of a new operator at once both make it; the second one's insert meets
    // the first one's row and waits for it instead (nullopt when it has not
    // come after `attempts`).
    static std::optional<TSysDefRec> ReadOrCreate(db::Query& q, int opCode, int attempts);
    static void Write(db::Query& q, int opCode, const TSysDefRec& row);
    // REC 0 when the row does not exist.
    static TSystemIniRec ReadSystemIni(db::Query& q, int rec);
    static void WriteSystemIni(db::Query& q, const TSystemIniRec& row);
};

}  // namespace rendo
