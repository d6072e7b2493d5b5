#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace rendo::platform {

// An INI file that exists but cannot be read (no permission, a folder, bytes
// that are not code page 932) or cannot be written.
class IniError : public std::runtime_error {
public:
    explicit IniError(const std::string& what) : std::runtime_error(what) {}
    // `reason` says why for the file's user: the system's own words for a
    // failed read or write, a Japanese sentence for bytes that are no text.
    IniError(const std::string& path, const std::string& what, std::string reason)
        : std::runtime_error(path + ": " + what), Reason(std::move(reason)) {}

    // Empty when only what() says why.
    std::string Reason;
};

}  // namespace rendo::platform
