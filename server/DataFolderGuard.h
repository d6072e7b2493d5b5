#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rendo::server {

// The data folders of the installation on this server, the only places where
// the server's file routines may act. A path is admitted when, after every
// symbolic link in its existing part is followed, it lies inside one of them.
// Anything else is refused: relative paths, ".." elements, links that lead
// out, absolute paths elsewhere, text that is not UTF-8.
class DataFolderGuard {
public:
    // Folders that do not exist are dropped; the others are kept in their
    // canonical form.
    explicit DataFolderGuard(const std::vector<std::string>& folders);

    // The folders configured for this server process: the environment variable
    // RENDO_DATA_ROOTS (folders separated by ':') when it is set, else the
    // lines of data-folders.conf in the Firebird root ('#' starts a comment).
    static DataFolderGuard fromConfiguration(const std::string& firebirdRoot);

    // The admitted path in canonical form, or nullopt. '\' counts as a
    // separator (paths of the Windows program). `allowFolderItself` admits a
    // data folder itself (asking whether it exists), not only what is in it.
    std::optional<std::filesystem::path> resolve(std::string_view path,
                                                 bool allowFolderItself) const;

    const std::vector<std::filesystem::path>& folders() const { return m_folders; }

private:
    std::vector<std::filesystem::path> m_folders;
};

}  // namespace rendo::server
