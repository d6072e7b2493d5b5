#pragma once

#include <string>
#include <string_view>

// Tests that point the program at their folders through the environment take
// both helpers from here.
#include "tests/support/ScopedEnv.h"

namespace rendo::test {

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(std::string_view name) const;
    // Writes raw bytes to a file in the folder and returns its path.
    std::string write(std::string_view name, std::string_view bytes) const;
    std::string read(std::string_view name) const;

private:
    std::string m_path;
};

}  // namespace rendo::test
