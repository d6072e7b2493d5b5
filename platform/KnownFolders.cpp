/*
 * Finds the user's home, config, shared-data, documents, temporary and program folders, trying
 * environment variables first and falling back to the password entry, user-dirs.dirs, /var/lib, or
 * a folder under home. Nothing is cached: each call reads the environment again. A folder that
 * cannot be found comes back as empty text.
 */
#include "platform/KnownFolders.h"

#include <pwd.h>
#include <unistd.h>
#include <cstdlib>

#include <filesystem>
#include <fstream>

#include "platform/Paths.h"
#include "platform/StringUtil.h"

namespace rendo::platform {

namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// Reads XDG_DOCUMENTS_DIR="$HOME/Documents" from user-dirs.dirs.
std::string documentsFromUserDirs(const std::string& home) {
    std::string config = env("XDG_CONFIG_HOME");
    if (config.empty()) {
        config = joinPath(home, ".config");
    }
    std::ifstream in(joinPath(config, "user-dirs.dirs"));
    std::string line;
    while (std::getline(in, line)) {
        std::string t = trim(line);
        if (!startsWith(t, "XDG_DOCUMENTS_DIR=")) {
            continue;
        }
        // The sizeof counts the terminating null, so subtracting one skips exactly the prefix.
        // Only the first such line is used, and only a literal "$HOME" is replaced.
        std::string value = t.substr(sizeof("XDG_DOCUMENTS_DIR=") - 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        return replaceAll(value, "$HOME", home);
    }
    return {};
}

}  // namespace

std::string KnownFolders::home() {
    std::string h = env("HOME");
    if (h.empty()) {
        // An unset or empty HOME falls back to the home folder in the password entry of the
        // effective user.
        if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir) {
            h = pw->pw_dir;
        }
    }
    return withoutTrailingDelimiter(h);
}

std::string KnownFolders::config() {
    const std::string overridden = env("XDG_CONFIG_HOME");
    if (!overridden.empty()) {
        return withoutTrailingDelimiter(overridden);
    }
    return joinPath(home(), ".config");
}

std::string KnownFolders::commonAppData(std::string_view homeDir) {
    std::string overridden = env("RENDO_COMMON_APPDATA");
    if (!overridden.empty()) {
        return withoutTrailingDelimiter(overridden);
    }
    // /var/lib itself is returned, and only when it already holds a folder named homeDir.
    if (!homeDir.empty() && dirExists(joinPath("/var/lib", homeDir))) {
        return "/var/lib";
    }
    std::string data = env("XDG_DATA_HOME");
    if (data.empty()) {
        std::string h = home();
        if (h.empty()) {
            return {};
        }
        data = joinPath(joinPath(h, ".local"), "share");
    }
    return withoutTrailingDelimiter(data);
}

std::string KnownFolders::documents() {
    std::string overridden = env("XDG_DOCUMENTS_DIR");
    if (!overridden.empty()) {
        return withoutTrailingDelimiter(overridden);
    }
    const std::string h = home();
    std::string fromConfig = documentsFromUserDirs(h);
    if (!fromConfig.empty()) {
        return withoutTrailingDelimiter(fromConfig);
    }
    std::string docs = joinPath(h, "Documents");
    // Without a Documents folder, the home folder itself is used.
    return dirExists(docs) ? docs : h;
}

std::string KnownFolders::temp() {
    std::string t = env("TEMP");
    if (t.empty()) {
        t = env("TMPDIR");
    }
    // TEMP takes precedence over TMPDIR; when both are unset the result is empty.
    return withoutTrailingDelimiter(t);
}

std::string KnownFolders::system() {
    return "/usr/lib";
}

std::string KnownFolders::programFile() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Reading the link can fail, for example where /proc is absent, and that failure gives empty
    // text.
    return ec ? std::string() : exe.string();
}

}  // namespace rendo::platform
