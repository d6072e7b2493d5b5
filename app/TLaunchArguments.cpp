#include "app/TLaunchArguments.h"

#include "platform/StringUtil.h"

namespace rendo {

namespace {

// The n-th line (from 1) of the argument split at every comma; "" when missing.
std::string value(const std::vector<std::string>& parts, std::size_t n) {
    return n <= parts.size() ? parts[n - 1] : std::string();
}

bool number(const std::string& text, std::uint32_t& out) {
    const std::optional<long long> n = platform::parseInteger(platform::trim(text));
    if (!n || *n < -2147483648LL || *n > 4294967295LL) {
        return false;
    }
    out = static_cast<std::uint32_t>(*n);
    return true;
}

}  // namespace

TLaunchArguments TLaunchArguments::Parse(const std::vector<std::string>& arguments) {
    TLaunchArguments a;
    if (arguments.empty()) {
        return a;
    }
    if (arguments.size() > 1) {
        a.refused = true;
        return a;
    }
    a.fromParent = true;
    const std::vector<std::string> parts = platform::split(arguments.front(), ',');
    if (!number(value(parts, 1), a.parentWindow) || !number(value(parts, 2), a.message) ||
        !number(value(parts, 3), a.word)) {
        // Without a whole command line there is no parent to tell anything.
        TLaunchArguments refused;
        refused.refused = true;
        return refused;
    }
    // The path is the rest of the argument: a comma in a folder or file name
    // belongs to the path, which would otherwise name another file.
    if (parts.size() > 4) {
        std::size_t at = 0;
        for (int comma = 0; comma < 3; ++comma) {
            at = arguments.front().find(',', at) + 1;
        }
        a.outputFile = arguments.front().substr(at);
    } else {
        a.outputFile = value(parts, 4);
    }
    return a;
}

}  // namespace rendo
