#pragma once

#include <string>
#include <vector>

namespace rendo::db {

// A Firebird root for the embedded engine of one installation: the installed
// root's settings, with the engine allowed to attach and create databases
// only inside the installation's data folders (DatabaseAccess). The engine
// reads its settings once per process, from the root named by FIREBIRD, so
// the folders must be known before the first attachment.
//
// Roots are kept in a folder of this user's alone, one per set of settings
// (their name is a digest of their files), so that runs of the same
// installation share one and runs of others, at the same time, never touch
// it. A root is made whole in a fresh folder and then renamed into place:
// one that exists is complete.
class ConfinedFirebirdRoot {
public:
    // The root for the installed root `installed` and the data folders,
    // made in `privateFolder` (this user's, mode 0700) when missing. Throws
    // std::runtime_error with the reason when none can be made.
    static std::string Make(const std::string& installed,
                            const std::vector<std::string>& dataFolders,
                            const std::string& privateFolder);
};

}  // namespace rendo::db
