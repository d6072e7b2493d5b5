#pragma once

#include <string_view>

namespace rendo {

// Reads an integer value of the dataset's settings registry; a value that
// does not exist is created with the default and the default returned. The
// data module implements it over its registry tables; a failure passes to
// the caller as the implementation's exception.
class SettingReader {
public:
    virtual ~SettingReader() = default;
    virtual int readInteger(std::string_view group, std::string_view item, int defaultValue) = 0;
};

}  // namespace rendo
