#include "db/SecurityDatabase.h"

#include <cstdio>
#include <stdexcept>

#include "db/Database.h"
#include "db/Query.h"
#include "db/Transaction.h"

namespace rendo::db {
namespace {

bool isPlainWord(const std::string& text, bool allowUnderscore) {
    if (text.empty() || text.size() > 31) {
        return false;
    }
    for (char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || (allowUnderscore && c == '_');
        if (!ok) {
            return false;
        }
    }
    return true;
}

void run(Database& database, const std::string& sql) {
    Transaction transaction(database);
    transaction.start();
    Query query(database, transaction);
    query.setParamCheck(false);
    query.setSql(sql);
    query.execute();
    transaction.commit();
}

}  // namespace

void createSecurityDatabase(const std::string& path, const DatabaseAccount& account) {
    if (!isPlainWord(account.user, true) || !isPlainWord(account.password, false)) {
        throw std::invalid_argument(
            "the database account must be a plain user name and a password of letters and digits");
    }
    std::remove(path.c_str());
    // The embedded engine trusts the operating-system user, so the
    // administrator needs no password while the file is being made.
    Database::createDatabase(path, "SYSDBA", "", 8192);
    Database database;
    database.setName(path);
    database.params() = {"user_name=SYSDBA"};
    database.connect();
    run(database,
        "CREATE USER " + account.user + " PASSWORD '" + account.password + "' USING PLUGIN Srp");
    // An ordinary user: it owns the databases it creates and may create them
    // (the server's configuration confines where), nothing more. It is no
    // administrator, so holding it does not open the security database, other
    // users' databases or the server's configuration.
    run(database, "GRANT CREATE DATABASE TO USER " + account.user);
    database.disconnect();
}

}  // namespace rendo::db
