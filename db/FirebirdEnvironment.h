#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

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
    // When the process has asked for confinement (ConfineTo), FIREBIRD then
    // becomes a root of this user's derived from that one, in which the
    // engine attaches and creates databases only inside the data folders.
    // Throws std::runtime_error when that root cannot be had.
    static void prepare();

    // Asks that the embedded engine of this process be confined to the
    // folders that `dataFolders` gives when the engine starts (the first
    // client call, which reads the engine's settings once for the process):
    // the program calls it before anything attaches, with the data folders
    // of its installation. Without it the engine is not confined (tests and
    // tools, which attach databases anywhere).
    static void ConfineTo(std::function<std::vector<std::string>()> dataFolders);

    // "<program folder>/firebird"; empty when it does not exist.
    static std::string privateRoot();
    // The installed root that the client library's settings come from:
    // $FIREBIRD (as it was before a confined root replaced it), else
    // privateRoot().
    static std::string root();
    // The lock folder given to a process that is not root, made when
    // missing: $XDG_RUNTIME_DIR/rendo-firebird, else /tmp/rendo-firebird-<uid>,
    // each only when it is this user's alone (a folder, not a link, mode
    // 0700), else a fresh /tmp/rendo-firebird-<uid>.XXXXXX. Throws std::runtime_error when
    // no folder can be had.
    static std::string lockFolderForUser();
    // A folder of this user's alone named `name`, chosen as the lock folder
    // is (the lock folder is privateFolderForUser("rendo-firebird")).
    static std::string privateFolderForUser(const std::string& name);

    // The account recorded in the root's account.ini ([Database] User,
    // Password); nullopt when the file or a value is missing.
    static std::optional<DatabaseAccount> account(const std::string& folder = root());
};

}  // namespace rendo::db
