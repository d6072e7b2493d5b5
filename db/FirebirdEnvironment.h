#pragma once

#include <optional>
#include <string>

#include "db/DatabaseAccount.h"

namespace rendo::db {

// Where the Firebird client and the embedded engine of this process find their
// configuration. The project brings its own Firebird root beside its programs
// ("<program folder>/firebird": firebird.conf, plugins.conf with the project's
// server routines, the security database with the database account, the
// character set modules), so that neither the tests nor the tools touch the
// machine's Firebird installation or its system folders.
class FirebirdEnvironment {
public:
    // Runs once per process, before the first call into the client library
    // (db/ calls it itself): FIREBIRD becomes the private root when it is not
    // set already and the root exists; a process that is not root gets a lock
    // folder of its own in FIREBIRD_LOCK (when not set already), because the
    // machine's lock folder belongs to the firebird account.
    static void prepare();

    // "<program folder>/firebird"; empty when it does not exist.
    static std::string privateRoot();
    // The root that the client library uses: $FIREBIRD, else privateRoot().
    static std::string root();
    // The lock folder given to a process that is not root, made when
    // missing: $XDG_RUNTIME_DIR/rendo-firebird, else /tmp/rendo-firebird-<uid>,
    // each only when it is this user's alone (a folder, not a link, mode
    // 0700), else a fresh /tmp/rendo-firebird-<uid>.XXXXXX. Throws std::runtime_error when
    // no folder can be had.
    static std::string lockFolderForUser();

    // The account recorded in the root's account.ini ([Database] User,
    // Password); nullopt when the file or a value is missing.
    static std::optional<DatabaseAccount> account(const std::string& folder = root());
};

}  // namespace rendo::db
