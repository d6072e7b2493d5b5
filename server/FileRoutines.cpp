#include "server/FileRoutines.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>

#include "platform/StringUtil.h"

namespace rendo::server {
namespace fs = std::filesystem;

namespace {

constexpr int kDone = 1;
constexpr int kNotDone = 0;
constexpr int kFileFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// The operation's name in capitals, blanks dropped (a CHAR comes padded).
std::string operationName(std::string_view mode) {
    return platform::toUpperAscii(platform::replaceAll(mode, " ", ""));
}

// The entry itself, a link not followed; nullopt when it does not exist.
std::optional<struct stat> entry(const AdmittedPath& place) {
    struct stat info;
    if (place.name.empty()) {
        if (::fstat(place.folder.get(), &info) != 0) {
            return std::nullopt;
        }
    } else if (::fstatat(place.folder.get(), place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    return info;
}

bool isRegularFile(const AdmittedPath& place) {
    const auto info = entry(place);
    return info && S_ISREG(info->st_mode);
}

bool isFolder(const AdmittedPath& place) {
    const auto info = entry(place);
    return info && S_ISDIR(info->st_mode);
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens a regular file of a place (never through a link) and takes, for the
// time of the work, the lock that a database engine holds on every database it
// has open (exclusive for one engine, shared among the processes of one
// server). An exclusive lock meets either, so no attachment is open while the
// file is copied, replaced or deleted, and none can begin. Sets `inUse` when
// the lock is held elsewhere.
UniqueFd openLocked(const AdmittedPath& place, bool& inUse) {
    UniqueFd fd(::openat(place.folder.get(), place.name.c_str(), kFileFlags));
    struct stat info;
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return {};
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        inUse = errno == EWOULDBLOCK;
        return {};
    }
    return fd;
}

bool writeAll(int fd, const char* data, size_t size) {
    for (size_t done = 0; done < size;) {
        const ssize_t put = ::write(fd, data + done, size - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

bool copyContent(int in, int out) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got == 0) {
            return true;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 || !writeAll(out, buffer, static_cast<size_t>(got))) {
            return false;
        }
    }
}

// A new file beside the target, named after it, that nobody else has opened.
UniqueFd createTemporary(const AdmittedPath& target, std::string& name) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = "." + target.name + "." + std::to_string(random() % 1000000000u);
        UniqueFd fd(::openat(target.folder.get(), name.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.valid() || errno != EEXIST) {
            return fd;
        }
    }
    return {};
}

// Copies through a temporary file in the target's folder and a rename, so
// that the target is the old file or the whole new one, never half of it. A
// source or an existing target that a database engine holds open is refused.
int copyFile(const AdmittedPath& from, const AdmittedPath& to) {
    if (to.name.empty() || isFolder(to)) {
        return kNotDone;
    }
    bool inUse = false;
    const UniqueFd in = openLocked(from, inUse);
    if (!in.valid()) {
        return inUse ? kFileInUse : kNotDone;
    }
    struct stat source;
    ::fstat(in.get(), &source);
    UniqueFd old;
    if (const auto existing = entry(to); existing && S_ISREG(existing->st_mode)) {
        if (sameFile(*existing, source)) {
            return kDone;  // a file copied onto itself is already there
        }
        old = openLocked(to, inUse);
        if (inUse) {
            return kFileInUse;
        }
    }
    std::string temporary;
    const UniqueFd out = createTemporary(to, temporary);
    if (!out.valid()) {
        return kNotDone;
    }
    // The copy has the original's permissions, so a dataset that its
    // server's group may read stays so; never more than the owner's and the
    // group's reading and writing, whatever the original had.
    bool ok = copyContent(in.get(), out.get()) && ::fchmod(out.get(), source.st_mode & 0660) == 0 &&
              ::fsync(out.get()) == 0;
    ok =
        ok && ::renameat(to.folder.get(), temporary.c_str(), to.folder.get(), to.name.c_str()) == 0;
    if (!ok) {
        ::unlinkat(to.folder.get(), temporary.c_str(), 0);
        return kNotDone;
    }
    return kDone;
}

// Deletes a regular file that no database engine holds open. The lock is
// kept until the name is gone, so no attachment can begin in between.
int deleteFile(const AdmittedPath& place) {
    bool inUse = false;
    const UniqueFd fd = openLocked(place, inUse);
    if (!fd.valid()) {
        return inUse ? kFileInUse : kNotDone;
    }
    struct stat opened;
    const auto named = entry(place);
    if (::fstat(fd.get(), &opened) != 0 || !named || !sameFile(opened, *named)) {
        return kNotDone;  // the name was given to another file meanwhile
    }
    return ::unlinkat(place.folder.get(), place.name.c_str(), 0) == 0 ? kDone : kNotDone;
}

}  // namespace

int fileOperation(const DataFolderGuard& guard, std::string_view mode, std::string_view path1,
                  std::string_view path2) noexcept {
    try {
        const std::string operation = operationName(mode);
        const auto first = guard.open(path1, false);
        if (!first) {
            return kNotDone;
        }
        if (operation == "FEXIST") {
            return isRegularFile(*first) ? kDone : kNotDone;
        }
        if (operation == "FDEL") {
            return deleteFile(*first);
        }
        if (operation == "FCOPY") {
            const auto second = guard.open(path2, false);
            return second ? copyFile(*first, *second) : kNotDone;
        }
        return kNotDone;
    } catch (...) {
        return kNotDone;
    }
}

int directoryTest(const DataFolderGuard& guard, std::string_view mode,
                  std::string_view path1) noexcept {
    try {
        const std::string operation = operationName(mode);
        if (operation == "DEXIST") {
            const auto folder = guard.open(path1, true);
            return folder && isFolder(*folder) ? kDone : kNotDone;
        }
        if (operation == "MKDIR") {
            const auto folder = guard.open(path1, true, true);
            if (!folder) {
                return kNotDone;
            }
            if (!folder->name.empty()) {
                ::mkdirat(folder->folder.get(), folder->name.c_str(), 0777);
            }
            return isFolder(*folder) ? kDone : kNotDone;
        }
        if (operation == "RMDIR") {
            const auto folder = guard.open(path1, false);
            return folder &&
                           ::unlinkat(folder->folder.get(), folder->name.c_str(), AT_REMOVEDIR) == 0
                       ? kDone
                       : kNotDone;
        }
        return kNotDone;
    } catch (...) {
        return kNotDone;
    }
}

std::string longToShortFileName(std::string_view longName) {
    if (longName.empty()) {
        return {};
    }
    std::string normal =
        fs::path(platform::replaceAll(longName, "\\", "/")).lexically_normal().native();
    while (normal.size() > 1 && normal.back() == '/') {
        normal.pop_back();
    }
    return normal;
}

}  // namespace rendo::server
