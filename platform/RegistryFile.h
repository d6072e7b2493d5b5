#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/IniFile.h"

namespace rendo::platform {

// The read-only registry of the machine (HKEY_LOCAL_MACHINE), kept as an INI
// file: one section per key path ("SOFTWARE\Maker\Product10"), its values as
// the section's entries. Sub-keys are the sections one level below, in file
// order. Key paths compare without case; '/' and '\' both separate levels.
class RegistryFile {
public:
    // $RENDO_REGISTRY, else /etc/soranis-rendo/hklm.ini.
    static std::string defaultPath();

    // Reads the file; a missing file is an empty registry. Throws IniError for
    // an unreadable one.
    explicit RegistryFile(const std::string& path = defaultPath());

    bool keyExists(std::string_view keyPath) const;
    std::vector<std::string> subKeys(std::string_view keyPath) const;  // names, not paths
    std::optional<std::string> readString(std::string_view keyPath, std::string_view name) const;

private:
    IniFile m_ini;
};

}  // namespace rendo::platform
