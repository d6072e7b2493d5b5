#pragma once

#include <string>

namespace rendo::platform {

// A folder of this user's alone at a name that anyone can predict, in a
// place that every local user may write (/tmp): another user may have made
// the name first, as a folder of theirs, a folder open to all, or a link.
// Whatever this program puts there (lock files of the database engine) must
// not be reachable by them.
class PrivateFolder {
public:
    // True when `path` is, as lstat shows it, a folder (not a link) owned
    // by this user with the mode 0700; a missing one is made so first.
    static bool Ensure(const std::string& path);
    // A new folder of this user's alone whose name begins with `prefix`
    // (mkdtemp); empty when none can be made.
    static std::string MakeFresh(const std::string& prefix);
};

}  // namespace rendo::platform
