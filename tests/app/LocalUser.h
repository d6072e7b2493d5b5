#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace rendo::test {

// A local account of the machine that a test acts as (setpriv), so the tests
// that use one need root.
struct LocalUser {
    uid_t uid = 0;
    gid_t gid = 0;

    // The account of that name, made when missing (a system account without
    // a home or a login shell); nullopt when none can be had.
    static std::optional<LocalUser> Named(const std::string& name);
    // Gives `path` (and, for a folder, everything in it) to this user; links
    // themselves, not what they lead to.
    void own(const std::string& path) const;
};

}  // namespace rendo::test
