/*
 * Reads settings from the text of a firebird.conf and derives the text and values that replace
 * them. A line's setting name comes from one shared line parser, and both the single-value lookup
 * and the line filter scan the text line by line through it. The client port is found by falling
 * back three times: first the port written after the host name, then RemoteServicePort in the
 * root's firebird.conf, then kFirebirdPort. The data folders are resolved and de-duplicated before
 * they are joined into the DatabaseAccess line. No state is kept between calls.
 */
#include "db/FirebirdConf.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "db/FirebirdEnvironment.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"

namespace rendo::db {
namespace {

namespace fs = std::filesystem;

// The name a line of a firebird.conf sets; nullopt for a comment, a blank
// line or a line without '='.
std::optional<std::string> settingName(const std::string& line) {
    // Trimming first lets an indented comment such as "  # A = 1" count as a comment and not as a
    // setting.
    const std::string text = platform::trim(line);
    const size_t equals = text.find('=');
    // A line such as "= 5" passes this test and yields an empty name, which matches no non-empty
    // name that a caller asks for.
    if (text.empty() || text[0] == '#' || equals == std::string::npos) {
        return std::nullopt;
    }
    // The name is trimmed on both sides, so "RemoteServicePort = 3051" yields "RemoteServicePort".
    return platform::trim(text.substr(0, equals));
}

}  // namespace

// The first line that sets the name wins, and later lines for the same name are ignored.
std::optional<std::string> FirebirdConf::value(const std::string& conf, std::string_view name) {
    std::istringstream lines(conf);
    std::string line;
    while (std::getline(lines, line)) {
        const std::optional<std::string> set = settingName(line);
        if (set && platform::equalsIgnoreCase(*set, name)) {
            const std::string text = platform::trim(line);
            // The value is everything after the first '='. "A = b=c" gives "b=c".
            return platform::trim(text.substr(text.find('=') + 1));
        }
    }
    return std::nullopt;
}

// Every line that is kept gains a "\n", so the result always ends with one unless it is empty. A
// '\r' that getline leaves on a line stays part of that line.
std::string FirebirdConf::without(std::string_view conf,
                                  std::initializer_list<std::string_view> names) {
    std::istringstream lines{std::string(conf)};
    std::string text;
    std::string line;
    while (std::getline(lines, line)) {
        const std::optional<std::string> set = settingName(line);
        if (set && std::any_of(names.begin(), names.end(), [&](std::string_view removed) {
                return platform::equalsIgnoreCase(*set, removed);
            })) {
            continue;
        }
        text += line + "\n";
    }
    return text;
}

std::optional<int> FirebirdConf::port(std::string_view text) {
    // "0", "70000" and "-1" are outside 1 to 65535 and give nullopt, just as text that does not
    // parse does.
    const std::optional<long long> n = platform::parseInteger(platform::trim(text));
    if (!n || *n < 1 || *n > 65535) {
        return std::nullopt;
    }
    return static_cast<int>(*n);
}

std::optional<int> FirebirdConf::portOfHostName(std::string_view hostName) {
    // Only the text after the first '/' is read: "host/3059" gives 3059, and "host" with no '/'
    // gives nullopt.
    const size_t slash = hostName.find('/');
    if (slash == std::string_view::npos) {
        return std::nullopt;
    }
    return port(hostName.substr(slash + 1));
}

std::optional<int> FirebirdConf::portOfRoot(const std::string& firebirdRoot) {
    std::optional<std::string> conf;
    try {
        conf = platform::readFileBytes(platform::joinPath(firebirdRoot, "firebird.conf"));
    } catch (const std::system_error&) {
        // A root that cannot be read sets no port.
    }
    // A missing file and an unreadable root both end here, and the caller then falls back to
    // Firebird's own port.
    if (!conf) {
        return std::nullopt;
    }
    const std::optional<std::string> text = value(*conf, "RemoteServicePort");
    // A RemoteServicePort that is set but is not a valid port counts as not set.
    return text ? port(*text) : std::nullopt;
}

int FirebirdConf::clientPort(std::string_view hostName) {
    if (const std::optional<int> written = portOfHostName(hostName)) {
        return *written;
    }
    // root() can be the installed root that a confined root replaced, so the port comes from the
    // settings the client library was started with.
    const std::string root = FirebirdEnvironment::root();
    return (root.empty() ? std::nullopt : portOfRoot(root)).value_or(kFirebirdPort);
}

std::vector<std::string> FirebirdConf::accessFolders(const std::vector<std::string>& folders) {
    std::vector<std::string> resolved;
    for (const std::string& folder : folders) {
        // A relative or empty entry is skipped without an error, so the result can be shorter than
        // the input.
        if (folder.empty() || folder[0] != '/') {
            continue;
        }
        std::error_code error;
        // weakly_canonical resolves links in the part of the path that exists, so "/data/new"
        // under a linked "/data" becomes the link's target plus "/new". An entry that fails to
        // resolve is skipped.
        std::string path = fs::weakly_canonical(folder, error).native();
        if (error || path.empty()) {
            continue;
        }
        // In the DatabaseAccess value ';' separates entries, and a line break would end the
        // setting line early.
        if (path.find_first_of(";\r\n") != std::string::npos) {
            throw std::runtime_error("a data folder's path may not contain ';': " + folder);
        }
        // Two entries that resolve to the same path, such as a folder and a link to it, appear
        // once, in the order they were first seen.
        if (std::find(resolved.begin(), resolved.end(), path) == resolved.end()) {
            resolved.push_back(std::move(path));
        }
    }
    return resolved;
}

// {"/a", "/b"} gives "DatabaseAccess = Restrict /a;/b\n".
std::string FirebirdConf::databaseAccessLine(const std::vector<std::string>& accessFolders) {
    // No folder means no database at all, said as the engine's own word.
    return accessFolders.empty()
               ? std::string("DatabaseAccess = None\n")
               : "DatabaseAccess = Restrict " + platform::join(accessFolders, ";") + "\n";
}

}  // namespace rendo::db
