#pragma once

#include <string>

#include "db/DatabaseAccount.h"

namespace rendo::db {

// Makes the security database of a private Firebird root with one account
// (Srp): an ordinary user that may create databases, with no administrator
// role. The process must run with FIREBIRD
// set to that root, whose firebird.conf names `path` as its SecurityDatabase. An existing file is
// replaced. User names are letters, digits and '_'; the password letters and digits (the DDL cannot
// take them as parameters).
void createSecurityDatabase(const std::string& path, const DatabaseAccount& account);

}  // namespace rendo::db
