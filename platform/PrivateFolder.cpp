#include "platform/PrivateFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace rendo::platform {

bool PrivateFolder::Ensure(const std::string& path) {
    // Made with 0700 when missing; whoever made it (this process, an earlier
    // run, another user a moment before) is then told by lstat alone.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat entry {};
    return ::lstat(path.c_str(), &entry) == 0 && S_ISDIR(entry.st_mode) &&
           entry.st_uid == ::geteuid() && (entry.st_mode & 07777) == 0700;
}

std::string PrivateFolder::MakeFresh(const std::string& prefix) {
    std::string pattern = prefix + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    return pattern;
}

}  // namespace rendo::platform
