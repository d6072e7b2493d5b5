// rendo-firebird-root <root folder>
// Makes the security database of a private Firebird root with the database
// account recorded in the root's account.ini. Run by the build.

#include <cstdlib>
#include <exception>
#include <iostream>

#include "db/FbError.h"
#include "db/FirebirdEnvironment.h"
#include "db/SecurityDatabase.h"
#include "platform/Paths.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: rendo-firebird-root <root folder>\n";
        return 2;
    }
    const std::string root = argv[1];
    // This root, not whichever one the caller's environment names.
    ::setenv("FIREBIRD", root.c_str(), 1);
    try {
        const auto account = rendo::db::FirebirdEnvironment::account(root);
        if (!account) {
            std::cerr << "rendo-firebird-root: no [Database] User and Password in "
                      << rendo::platform::joinPath(root, "account.ini") << "\n";
            return 1;
        }
        rendo::db::createSecurityDatabase(rendo::platform::joinPath(root, "security3.fdb"),
                                          *account);
    } catch (const rendo::db::FbError& e) {
        std::cerr << "rendo-firebird-root: " << e.text() << " (status " << e.status() << ")\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "rendo-firebird-root: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
