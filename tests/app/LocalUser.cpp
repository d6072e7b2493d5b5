/*
 * Finds a local account by name, making it with useradd when missing, and hands a path and
 * everything under it to that account without following links.
 */
#include "tests/app/LocalUser.h"

#include <pwd.h>
#include <unistd.h>

#include <filesystem>

#include "tools/TChildProcess.h"

namespace rendo::test {

namespace fs = std::filesystem;

std::optional<LocalUser> LocalUser::Named(const std::string& name) {
    if (::getpwnam(name.c_str()) == nullptr) {
        TChildProcess("/usr/sbin/useradd",
                      {"--system", "--no-create-home", "--shell", "/usr/sbin/nologin", name})
            .run();
    }
    // The second lookup decides the result, so a failed useradd gives nullopt.
    const passwd* entry = ::getpwnam(name.c_str());
    if (entry == nullptr) {
        return std::nullopt;
    }
    return LocalUser{entry->pw_uid, entry->pw_gid};
}

void LocalUser::own(const std::string& path) const {
    ::lchown(path.c_str(), uid, gid);
    // symlink_status means a link to a folder is not walked.
    if (fs::is_directory(fs::symlink_status(path))) {
        for (const auto& entry : fs::recursive_directory_iterator(path)) {
            ::lchown(entry.path().c_str(), uid, gid);
        }
    }
}

}  // namespace rendo::test
