#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rendo::server {

// An open file descriptor, closed with its owner.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd = -1;
};

// A path admitted inside a data folder: the folder that holds its last
// element, opened beneath the data folder, and that element's name. For a data
// folder itself the name is empty and `folder` is the data folder. Every
// operation on the path acts relative to `folder` (the *at calls), so nothing
// that happens to the path's text after the check can lead elsewhere.
struct AdmittedPath {
    UniqueFd folder;
    std::string name;
};

// The data folders of the installation on this server, the only places where
// the server's file routines may act. A path is admitted when its text names
// a place inside one of them: relative paths, ".." elements, absolute paths
// elsewhere and text that is not UTF-8 are refused. The path is then opened
// one folder at a time from the data folder downwards without following any
// symbolic link, so that a link, or a folder swapped for a link while the
// routine runs, never leads out.
class DataFolderGuard {
public:
    // Folders that do not exist are dropped; the others are kept in their
    // canonical form.
    explicit DataFolderGuard(const std::vector<std::string>& folders);

    // The folders configured for this server process: the environment variable
    // RENDO_DATA_ROOTS (folders separated by ':') when it is set, else the
    // lines of data-folders.conf in the Firebird root ('#' starts a comment).
    static DataFolderGuard fromConfiguration(const std::string& firebirdRoot);

    // Opens the folder that holds the path's last element, or nullopt. '\'
    // counts as a separator (paths of the Windows program).
    // `allowFolderItself` admits a data folder itself (asking whether it
    // exists), not only what is in it; `makeFolders` creates the missing
    // folders on the way (never a link).
    std::optional<AdmittedPath> open(std::string_view path, bool allowFolderItself,
                                     bool makeFolders = false) const;

    const std::vector<std::filesystem::path>& folders() const { return m_folders; }

private:
    std::vector<std::filesystem::path> m_folders;
};

}  // namespace rendo::server
