#pragma once

#include <stdexcept>
#include <string>

namespace rendo {

// A dataset that this program cannot handle (an unknown data or code type, a
// basic-settings row that is missing, medical data without facilities): the
// data module raises it with the message to show.
class EDataModuleError : public std::runtime_error {
public:
    explicit EDataModuleError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace rendo
