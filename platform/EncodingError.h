#pragma once

#include <stdexcept>
#include <string>

namespace rendo::platform {

// Raised when bytes cannot be taken as code page 932 (or text cannot be put into
// it). Every file and database text outside the program is code page 932, so a
// conversion that would lose a character is an error, never a silent '?'.
class EncodingError : public std::runtime_error {
public:
    explicit EncodingError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace rendo::platform
