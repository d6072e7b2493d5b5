/*
 * Builds and inspects '/'-delimited paths as plain strings, using std::filesystem only for queries
 * and for making folders. Each filesystem call takes an error_code, so a failure yields false
 * rather than an exception.
 */
#include "platform/Paths.h"

#include <filesystem>
#include <system_error>

namespace rendo::platform {

namespace fs = std::filesystem;

std::string withoutTrailingDelimiter(std::string_view path) {
    std::string out(path);
    // The loop stops at one character, so both "/" and "//" end as "/".
    while (out.size() > 1 && out.back() == kPathDelimiter) {
        out.pop_back();
    }
    return out;
}

std::string withTrailingDelimiter(std::string_view path) {
    std::string out(path);
    // An empty path becomes "/", which is why joinPath handles an empty folder before calling
    // this.
    if (out.empty() || out.back() != kPathDelimiter) {
        out.push_back(kPathDelimiter);
    }
    return out;
}

std::string joinPath(std::string_view folder, std::string_view name) {
    if (folder.empty()) {
        return std::string(name);
    }
    // Leading delimiters of the name are dropped so that the join never doubles them: ("/a", "/b")
    // gives "/a/b".
    while (!name.empty() && name.front() == kPathDelimiter) {
        name.remove_prefix(1);
    }
    return withTrailingDelimiter(folder) + std::string(name);
}

std::string extractFileDir(std::string_view path) {
    size_t slash = path.rfind(kPathDelimiter);
    if (slash == std::string_view::npos) {
        return {};
    }
    // A file directly under the root keeps "/" as its folder instead of an empty text.
    if (slash == 0) {
        return "/";
    }
    return std::string(path.substr(0, slash));
}

std::string extractFileName(std::string_view path) {
    size_t slash = path.rfind(kPathDelimiter);
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string changeFileExt(std::string_view path, std::string_view extension) {
    size_t slash = path.rfind(kPathDelimiter);
    size_t dot = path.rfind('.');
    // A dot counts only after the last delimiter, so "/a.b/c" with ".ini" becomes "/a.b/c.ini".
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
        return std::string(path.substr(0, dot)) + std::string(extension);
    }
    return std::string(path) + std::string(extension);
}

bool isRootPath(std::string_view path) {
    return !path.empty() && path.find_first_not_of(kPathDelimiter) == std::string_view::npos;
}

bool fileExists(std::string_view path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(fs::path(path), ec);
}

bool nameTaken(std::string_view path) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link still counts as taken.
    return !path.empty() &&
           fs::symlink_status(fs::path(path), ec).type() != fs::file_type::not_found && !ec;
}

bool dirExists(std::string_view path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(fs::path(path), ec);
}

bool makeFolder(std::string_view path) {
    if (path.empty() || isRootPath(path)) {
        return false;
    }
    std::error_code ec;
    fs::create_directories(fs::path(path), ec);
    // Success is judged by dirExists rather than by ec, so a folder that already existed also
    // counts.
    return dirExists(path);
}

}  // namespace rendo::platform
