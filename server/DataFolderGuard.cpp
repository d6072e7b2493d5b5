#include "server/DataFolderGuard.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "platform/StringUtil.h"

namespace rendo::server {
namespace fs = std::filesystem;

namespace {

bool entryExists(const fs::path& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

bool isInside(const fs::path& path, const fs::path& folder, bool allowFolderItself) {
    const std::string p = path.native();
    const std::string f = folder.native();
    if (p == f) {
        return allowFolderItself;
    }
    const std::string prefix = f == "/" ? f : f + "/";
    return p.compare(0, prefix.size(), prefix) == 0;
}

// The non-empty parts of a list ("a::b" has two).
std::vector<std::string> splitList(std::string_view text, char separator) {
    std::vector<std::string> parts = platform::split(text, separator);
    std::erase_if(parts, [](const std::string& part) { return part.empty(); });
    return parts;
}

}  // namespace

DataFolderGuard::DataFolderGuard(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        std::error_code error;
        if (folder.empty() || folder[0] != '/') {
            continue;
        }
        const fs::path canonical = fs::canonical(folder, error);
        if (!error && fs::is_directory(canonical, error)) {
            m_folders.push_back(canonical);
        }
    }
}

DataFolderGuard DataFolderGuard::fromConfiguration(const std::string& firebirdRoot) {
    if (const char* list = std::getenv("RENDO_DATA_ROOTS")) {
        return DataFolderGuard(splitList(list, ':'));
    }
    std::vector<std::string> folders;
    if (!firebirdRoot.empty()) {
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

std::optional<fs::path> DataFolderGuard::resolve(std::string_view path,
                                                 bool allowFolderItself) const {
    if (path.empty() || m_folders.empty() || path.find('\0') != std::string::npos ||
        !platform::isValidUtf8(path)) {
        return std::nullopt;
    }
    const std::string text = platform::replaceAll(path, "\\", "/");
    if (text[0] != '/') {
        return std::nullopt;
    }
    std::vector<std::string> elements;
    for (const std::string& element : splitList(text, '/')) {
        if (element == "..") {
            return std::nullopt;
        }
        if (element != ".") {
            elements.push_back(element);
        }
    }
    // Follow links in the part that exists; what does not exist yet cannot be
    // a link.
    fs::path existing = "/";
    size_t i = 0;
    while (i < elements.size() && entryExists(existing / elements[i])) {
        existing /= elements[i];
        ++i;
    }
    std::error_code error;
    fs::path resolved = fs::canonical(existing, error);
    if (error) {
        return std::nullopt;
    }
    for (; i < elements.size(); ++i) {
        resolved /= elements[i];
    }
    for (const fs::path& folder : m_folders) {
        if (isInside(resolved, folder, allowFolderItself)) {
            return resolved;
        }
    }
    return std::nullopt;
}

}  // namespace rendo::server
