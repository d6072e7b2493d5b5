#pragma once

#include <stdexcept>
#include <string>

namespace rendo {

// A dataset whose figures the depreciation calculation cannot take, such as
// a fiscal year of more than twelve accounting months. The text is the
// user's message; the statement readers show it.
class EDepreciationError : public std::runtime_error {
public:
    explicit EDepreciationError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace rendo
