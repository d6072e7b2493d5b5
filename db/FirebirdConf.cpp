#include "db/FirebirdConf.h"

#include <sstream>
#include <system_error>

#include "db/FirebirdEnvironment.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"

namespace rendo::db {

std::optional<std::string> FirebirdConf::value(const std::string& conf, std::string_view name) {
    std::istringstream lines(conf);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string text = platform::trim(line);
        const size_t equals = text.find('=');
        if (!text.empty() && text[0] != '#' && equals != std::string::npos &&
            platform::trim(text.substr(0, equals)) == name) {
            return platform::trim(text.substr(equals + 1));
        }
    }
    return std::nullopt;
}

std::optional<int> FirebirdConf::port(std::string_view text) {
    const std::optional<long long> n = platform::parseInteger(platform::trim(text));
    if (!n || *n < 1 || *n > 65535) {
        return std::nullopt;
    }
    return static_cast<int>(*n);
}

std::optional<int> FirebirdConf::portOfHostName(std::string_view hostName) {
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
    if (!conf) {
        return std::nullopt;
    }
    const std::optional<std::string> text = value(*conf, "RemoteServicePort");
    return text ? port(*text) : std::nullopt;
}

int FirebirdConf::clientPort(std::string_view hostName) {
    if (const std::optional<int> written = portOfHostName(hostName)) {
        return *written;
    }
    const std::string root = FirebirdEnvironment::root();
    return (root.empty() ? std::nullopt : portOfRoot(root)).value_or(kFirebirdPort);
}

}  // namespace rendo::db
