#include "server/FileRoutines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>

#include "platform/StringUtil.h"

namespace rendo::server {
namespace fs = std::filesystem;

namespace {

// The operation's name in capitals, blanks dropped (a CHAR comes padded).
std::string operationName(std::string_view mode) {
    return platform::toUpperAscii(platform::replaceAll(mode, " ", ""));
}

bool isRegularFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(fs::symlink_status(path, error)) && !error;
}

bool isFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(fs::symlink_status(path, error)) && !error;
}

// Copies through a temporary file in the target's folder and a rename, so
// that the target is the old file or the whole new one, never half of it.
bool copyFile(const fs::path& from, const fs::path& to) {
    if (!isRegularFile(from) || isFolder(to) || !isFolder(to.parent_path())) {
        return false;
    }
    const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) {
        return false;
    }
    std::string temp = (to.parent_path() / ("." + to.filename().native() + ".XXXXXX")).native();
    const int out = ::mkstemp(temp.data());
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got == 0) {
            break;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            ok = false;
            break;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR) {
                continue;
            }
            if (put <= 0) {
                ok = false;
                break;
            }
            done += put;
        }
        if (!ok) {
            break;
        }
    }
    // The copy of a dataset must be readable by the database server's group,
    // as the original is: a copy it cannot share is a failed copy.
    ok = ok && ::fchmod(out, 0660) == 0 && ::fsync(out) == 0;
    ok = (::close(out) == 0) && ok;
    ::close(in);
    if (ok && ::rename(temp.c_str(), to.c_str()) == 0) {
        return true;
    }
    ::unlink(temp.c_str());
    return false;
}

}  // namespace

int fileOperation(const DataFolderGuard& guard, std::string_view mode, std::string_view path1,
                  std::string_view path2) noexcept {
    try {
        const std::string operation = operationName(mode);
        const auto first = guard.resolve(path1, false);
        if (!first) {
            return 0;
        }
        if (operation == "FEXIST") {
            return isRegularFile(*first) ? 1 : 0;
        }
        if (operation == "FDEL") {
            std::error_code error;
            return isRegularFile(*first) && fs::remove(*first, error) && !error ? 1 : 0;
        }
        if (operation == "FCOPY") {
            const auto second = guard.resolve(path2, false);
            return second && copyFile(*first, *second) ? 1 : 0;
        }
        return 0;
    } catch (...) {
        return 0;
    }
}

int directoryTest(const DataFolderGuard& guard, std::string_view mode,
                  std::string_view path1) noexcept {
    try {
        const std::string operation = operationName(mode);
        if (operation == "DEXIST") {
            const auto folder = guard.resolve(path1, true);
            return folder && isFolder(*folder) ? 1 : 0;
        }
        if (operation == "MKDIR") {
            const auto folder = guard.resolve(path1, true);
            if (!folder) {
                return 0;
            }
            std::error_code error;
            fs::create_directories(*folder, error);
            return isFolder(*folder) ? 1 : 0;
        }
        if (operation == "RMDIR") {
            const auto folder = guard.resolve(path1, false);
            std::error_code error;
            return folder && isFolder(*folder) && fs::remove(*folder, error) && !error ? 1 : 0;
        }
        return 0;
    } catch (...) {
        return 0;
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
