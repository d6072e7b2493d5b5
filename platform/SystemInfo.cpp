/*
 * Looks up the effective user's login name and the machine's host name.
 */
#include "platform/SystemInfo.h"

#include <pwd.h>
#include <unistd.h>

namespace rendo::platform {

std::string SystemInfo::userName() {
    const passwd* pw = ::getpwuid(::geteuid());
    return pw && pw->pw_name ? std::string(pw->pw_name) : std::string();
}

std::string SystemInfo::computerName() {
    char name[256] = {};
    // Passing one byte less than the zeroed buffer keeps it NUL-terminated.
    if (::gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return name;
}

}  // namespace rendo::platform
