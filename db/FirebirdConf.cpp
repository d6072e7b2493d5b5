#include "db/FirebirdConf.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "platform/StringUtil.h"

namespace rendo::db {

namespace fs = std::filesystem;

std::string FirebirdConf::Without(std::string_view conf,
                                  std::initializer_list<std::string_view> names) {
    std::istringstream lines{std::string(conf)};
    std::string text;
    std::string line;
    while (std::getline(lines, line)) {
        const std::string trimmed = platform::trim(line);
        const size_t equals = trimmed.find('=');
        const std::string name =
            equals == std::string::npos ? std::string() : platform::trim(trimmed.substr(0, equals));
        if (!trimmed.empty() && trimmed[0] != '#' &&
            std::any_of(names.begin(), names.end(), [&](std::string_view removed) {
                return platform::equalsIgnoreCase(name, removed);
            })) {
            continue;
        }
        text += line + "\n";
    }
    return text;
}

std::vector<std::string> FirebirdConf::AccessFolders(const std::vector<std::string>& folders) {
    std::vector<std::string> resolved;
    for (const std::string& folder : folders) {
        if (folder.empty() || folder[0] != '/') {
            continue;
        }
        std::error_code error;
        std::string path = fs::weakly_canonical(folder, error).native();
        if (error || path.empty()) {
            continue;
        }
        if (path.find_first_of(";\r\n") != std::string::npos) {
            throw std::runtime_error("a data folder's path may not contain ';': " + folder);
        }
        if (std::find(resolved.begin(), resolved.end(), path) == resolved.end()) {
            resolved.push_back(std::move(path));
        }
    }
    return resolved;
}

std::string FirebirdConf::DatabaseAccessLine(const std::vector<std::string>& accessFolders) {
    // No folder means no database at all, said as the engine's own word.
    return accessFolders.empty()
               ? std::string("DatabaseAccess = None\n")
               : "DatabaseAccess = Restrict " + platform::join(accessFolders, ";") + "\n";
}

}  // namespace rendo::db
