#pragma once

#include <string>

namespace rendo::platform {

class SystemInfo {
public:
    static std::string userName();      // login name of the effective user; "" when unknown
    static std::string computerName();  // host name; "" when it cannot be read
};

}  // namespace rendo::platform
