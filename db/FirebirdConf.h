#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace rendo::db {

// The text of a Firebird root's configuration files, as this program derives
// a root of its own from an installed one: the data server's instance root
// and the embedded engine's confined root take the installed settings and
// replace a few of them.
class FirebirdConf {
public:
    // The configuration text without the lines that set any of `names`
    // (commented lines and other settings stay as they are).
    static std::string Without(std::string_view conf,
                               std::initializer_list<std::string_view> names);

    // The folders as the engine compares database paths with them: links
    // resolved (a folder that does not exist yet resolved as far as it
    // exists), each once. Relative and empty entries are dropped. Throws
    // std::runtime_error for a folder whose resolved path holds ';' or a line
    // break, which the engine's list cannot carry.
    static std::vector<std::string> AccessFolders(const std::vector<std::string>& folders);

    // The setting that lets the engine attach and create databases only
    // inside `accessFolders` (AccessFolders' result); with none, nowhere.
    static std::string DatabaseAccessLine(const std::vector<std::string>& accessFolders);
};

}  // namespace rendo::db
