#pragma once

#include <string>

#include "depreciation/Wareki.h"
#include "platform/Cp932.h"
#include "platform/FrameworkSettings.h"
#include "tests/support/TempDir.h"

namespace rendo::test {

// A private machine for one test: the common application-data folder and the
// registry file live in a temporary folder, the application information names
// the product "HmZaimu" under SOFTWARE\Corvale, and the built-in eras are in
// place.
class ExportEnvironment {
public:
    ExportEnvironment()
        : m_common("RENDO_COMMON_APPDATA", m_dir.file("common")),
          m_registry("RENDO_REGISTRY", m_dir.file("hklm.ini")) {
        platform::resetFrameworkSettings();
        platform::TFrameworkSettings& settings = platform::frameworkSettings();
        settings.HomeDir = "holmenzaimu";
        settings.ProductRegKey = "SOFTWARE\\Corvale";
        settings.ProductRegWord = "HmZaimu";
        InstallBuiltInEras();
    }
    ~ExportEnvironment() { platform::resetFrameworkSettings(); }

    const TempDir& dir() const { return m_dir; }
    std::string iniDir() const { return m_dir.file("common/holmenzaimu/ini"); }
    // The registry as an INI text in UTF-8 (stored in code page 932).
    void setRegistry(const std::string& text) const {
        m_dir.write("hklm.ini", platform::utf8ToCp932(text));
    }
    // A file of the folder, read back from code page 932.
    std::string readText(const std::string& name) const {
        return platform::cp932ToUtf8(m_dir.read(name));
    }

private:
    TempDir m_dir;
    ScopedEnv m_common;
    ScopedEnv m_registry;
};

}  // namespace rendo::test
