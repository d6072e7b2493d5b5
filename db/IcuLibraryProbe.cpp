#include "db/IcuLibraryProbe.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/Paths.h"

namespace rendo::db {
namespace {

using Dlopen = void* (*)(const char*, int);

Dlopen systemDlopen() {
    static const auto next = reinterpret_cast<Dlopen>(::dlsym(RTLD_NEXT, "dlopen"));
    return next;
}

// The folders the loader looks in for a name that is not in its cache:
// LD_LIBRARY_PATH, then the system's folders, each after its glibc-hwcaps
// subfolders.
const std::vector<std::string>& searchFolders() {
    static const std::vector<std::string> folders = [] {
        std::vector<std::string> bases;
        if (const char* path = std::getenv("LD_LIBRARY_PATH")) {
            std::string_view rest(path);
            while (!rest.empty()) {
                const size_t colon = rest.find(':');
                const std::string_view entry = rest.substr(0, colon);
                bases.emplace_back(entry.empty() ? std::string(".") : std::string(entry));
                rest =
                    colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
            }
        }
        for (const char* base : {"/lib/" RENDO_LIBRARY_ARCHITECTURE,
                                 "/usr/lib/" RENDO_LIBRARY_ARCHITECTURE, "/lib", "/usr/lib"}) {
            bases.emplace_back(base);
        }
        std::vector<std::string> all;
        for (const std::string& base : bases) {
            std::error_code ec;
            for (const auto& level :
                 std::filesystem::directory_iterator(base + "/glibc-hwcaps", ec)) {
                all.push_back(level.path().string());
            }
            all.push_back(base);
        }
        return all;
    }();
    return folders;
}

// The loader's cache as bytes; empty when it cannot be read.
const std::string& loaderCache() {
    static const std::string cache =
        platform::readFileBytes("/etc/ld.so.cache").value_or(std::string());
    return cache;
}

bool inLoaderCache(std::string_view file) {
    const std::string& cache = loaderCache();
    if (cache.empty()) {
        return true;  // cannot tell
    }
    // The cache holds each name as a string of its own and each path ending
    // in it: "<name>\0" after a '\0' or a '/'.
    std::string needle(file);
    needle.push_back('\0');
    for (size_t at = cache.find(needle); at != std::string::npos; at = cache.find(needle, at + 1)) {
        if (at == 0 || cache[at - 1] == '\0' || cache[at - 1] == '/') {
            return true;
        }
    }
    return false;
}

bool alreadyLoaded(std::string_view file) {
    std::pair<std::string_view, bool> wanted(file, false);
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            auto* wanted = static_cast<std::pair<std::string_view, bool>*>(data);
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            const size_t slash = name.rfind('/');
            if (name.substr(slash == std::string_view::npos ? 0 : slash + 1) == wanted->first) {
                wanted->second = true;
                return 1;
            }
            return 0;
        },
        &wanted);
    return wanted.second;
}

bool inSearchFolders(std::string_view file) {
    for (const std::string& folder : searchFolders()) {
        struct stat st {};
        if (::stat(platform::joinPath(folder, file).c_str(), &st) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool IcuLibraryProbe::IsIcuName(std::string_view file) {
    for (const std::string_view prefix : {"libicuuc.so.", "libicui18n.so."}) {
        if (file.size() > prefix.size() && file.substr(0, prefix.size()) == prefix) {
            const std::string_view version = file.substr(prefix.size());
            return version.find_first_not_of("0123456789._") == std::string_view::npos;
        }
    }
    return false;
}

bool IcuLibraryProbe::MayBeFound(std::string_view file) {
    return alreadyLoaded(file) || inLoaderCache(file) || inSearchFolders(file);
}

}  // namespace rendo::db

// In front of the system's dlopen for the whole program (see the header). A
// name the loader cannot find is handed to it as a path in the first system
// folder, which fails at once with its usual message for dlerror.
extern "C" void* dlopen(const char* file, int mode) {
    using rendo::db::IcuLibraryProbe;
    if (file != nullptr && IcuLibraryProbe::IsIcuName(file) && !IcuLibraryProbe::MayBeFound(file)) {
        const std::string path =
            rendo::platform::joinPath("/usr/lib/" RENDO_LIBRARY_ARCHITECTURE, file);
        return rendo::db::systemDlopen()(path.c_str(), mode);
    }
    return rendo::db::systemDlopen()(file, mode);
}
