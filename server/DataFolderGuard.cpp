/*
 * Confines file work to configured data folders. The list is canonicalised once; open then checks
 * a path's text against it and walks down from the matching folder one openat at a time, never
 * through a link, giving the caller the last folder's descriptor and the final name. UniqueFd
 * closes each descriptor on every early return.
 */
#include "server/DataFolderGuard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "platform/StringUtil.h"

namespace rendo::server {
namespace fs = std::filesystem;

namespace {

// O_NOFOLLOW fails on a symbolic link and O_DIRECTORY on anything but a folder.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The non-empty parts of a list ("a::b" has two).
std::vector<std::string> splitList(std::string_view text, char separator) {
    std::vector<std::string> parts = platform::split(text, separator);
    // So "//a/b/" reads as "a", "b": doubled or trailing separators give no empty elements.
    std::erase_if(parts, [](const std::string& part) { return part.empty(); });
    return parts;
}

// The elements of an absolute path, or nullopt for text that is not one
// (relative, with "..", not UTF-8, with a NUL).
std::optional<std::vector<std::string>> pathElements(std::string_view path) {
    if (path.empty() || path.find('\0') != std::string::npos || !platform::isValidUtf8(path)) {
        return std::nullopt;
    }
    const std::string text = platform::replaceAll(path, "\\", "/");
    if (text[0] != '/') {
        return std::nullopt;
    }
    std::vector<std::string> elements;
    for (const std::string& element : splitList(text, '/')) {
        // A ".." element refuses the path rather than being resolved; "." is dropped, so "/d/./x"
        // reads as "d", "x".
        if (element == "..") {
            return std::nullopt;
        }
        if (element != ".") {
            elements.push_back(element);
        }
    }
    return elements;
}

// The rest of `elements` below `folder`, when the path's text lies in it.
std::optional<std::vector<std::string>> below(const std::vector<std::string>& elements,
                                              const fs::path& folder) {
    // Whole elements compare: "/srv/data" admits "/srv/data/x" but not "/srv/database/x".
    const std::vector<std::string> prefix = splitList(folder.native(), '/');
    if (prefix.size() > elements.size() ||
        !std::equal(prefix.begin(), prefix.end(), elements.begin())) {
        return std::nullopt;
    }
    return std::vector<std::string>(elements.begin() + static_cast<long>(prefix.size()),
                                    elements.end());
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        // The self-check keeps a self-move from closing the descriptor it then keeps.
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = other.release();
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

DataFolderGuard::DataFolderGuard(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        std::error_code error;
        if (folder.empty() || folder[0] != '/') {
            continue;
        }
        // Relative entries were skipped above; canonical resolves links, so the stored text has
        // none, and a missing or non-folder entry is dropped.
        const fs::path canonical = fs::canonical(folder, error);
        if (!error && fs::is_directory(canonical, error)) {
            m_folders.push_back(canonical);
        }
    }
}

DataFolderGuard DataFolderGuard::fromConfiguration(const std::string& firebirdRoot) {
    // A set variable replaces the file, even when empty, which leaves no folders and refuses every
    // path.
    if (const char* list = std::getenv("RENDO_DATA_ROOTS")) {
        return DataFolderGuard(splitList(list, ':'));
    }
    std::vector<std::string> folders;
    if (!firebirdRoot.empty()) {
        // A missing file reads as no lines.
        std::ifstream conf(fs::path(firebirdRoot) / "data-folders.conf");
        std::string line;
        while (std::getline(conf, line)) {
            std::string folder = platform::trim(line);
            if (!folder.empty() && folder[0] != '#') {
                folders.push_back(std::move(folder));
            }
        }
    }
    return DataFolderGuard(folders);
}

std::optional<AdmittedPath> DataFolderGuard::open(std::string_view path, bool allowFolderItself,
                                                  bool makeFolders) const {
    const auto elements = pathElements(path);
    if (!elements) {
        return std::nullopt;
    }
    // The first folder whose text contains the path decides; a failure there refuses the path
    // without trying later folders.
    for (const fs::path& folder : m_folders) {
        const auto rest = below(*elements, folder);
        if (!rest) {
            continue;
        }
        // The data folder itself is the administrator's setting, taken as it
        // was resolved; below it no link is followed.
        UniqueFd current(::open(folder.c_str(), kFolderFlags));
        if (!current.valid()) {
            return std::nullopt;
        }
        if (rest->empty()) {
            if (!allowFolderItself) {
                return std::nullopt;
            }
            return AdmittedPath{std::move(current), {}};
        }
        // Every element but the last must be a folder; the last is left to the caller's *at call.
        for (size_t i = 0; i + 1 < rest->size(); ++i) {
            const char* name = (*rest)[i].c_str();
            int next = ::openat(current.get(), name, kFolderFlags);
            // EEXIST covers a folder made meanwhile; the reopen with O_NOFOLLOW still refuses a
            // link.
            if (next < 0 && errno == ENOENT && makeFolders &&
                (::mkdirat(current.get(), name, 0777) == 0 || errno == EEXIST)) {
                next = ::openat(current.get(), name, kFolderFlags);
            }
            if (next < 0) {
                return std::nullopt;
            }
            current = UniqueFd(next);
        }
        return AdmittedPath{std::move(current), rest->back()};
    }
    return std::nullopt;
}

}  // namespace rendo::server
