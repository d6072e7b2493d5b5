#pragma once

#include <stdexcept>
#include <string>

namespace rendo::platform {

// An INI file that exists but cannot be read (no permission, a folder, bytes
// that are not code page 932) or cannot be written.
class IniError : public std::runtime_error {
public:
    explicit IniError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace rendo::platform
