#pragma once

#include <stdexcept>
#include <string>

namespace rendo {

// The environment step failed; the message is the one the user sees.
class EEnvironmentError : public std::runtime_error {
public:
    explicit EEnvironmentError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace rendo
