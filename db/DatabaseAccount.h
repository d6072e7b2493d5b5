#pragma once

#include <string>

namespace rendo::db {

// The database account of the private Firebird root (the account that the
// sample installation's settings name).
struct DatabaseAccount {
    std::string user;
    std::string password;
};

}  // namespace rendo::db
