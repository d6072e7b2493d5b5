#include "platform/RegistryFile.h"

#include <cstdlib>

#include "platform/StringUtil.h"

namespace rendo::platform {

namespace {

std::string normalise(std::string_view keyPath) {
    std::string p = toUpperAscii(replaceAll(trim(keyPath), "/", "\\"));
    while (!p.empty() && p.back() == '\\') {
        p.pop_back();
    }
    while (!p.empty() && p.front() == '\\') {
        p.erase(p.begin());
    }
    return p;
}

}  // namespace

std::string RegistryFile::defaultPath() {
    const char* overridden = std::getenv("RENDO_REGISTRY");
    return overridden && *overridden ? std::string(overridden)
                                     : std::string("/etc/soranis-rendo/hklm.ini");
}

RegistryFile::RegistryFile(const std::string& path) : m_ini(path) {}

bool RegistryFile::keyExists(std::string_view keyPath) const {
    const std::string wanted = normalise(keyPath);
    if (wanted.empty()) {
        return false;
    }
    for (const std::string& section : m_ini.readSections()) {
        const std::string s = normalise(section);
        if (s == wanted || startsWith(s, wanted + "\\")) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> RegistryFile::subKeys(std::string_view keyPath) const {
    const std::string prefix = normalise(keyPath) + "\\";
    std::vector<std::string> names;
    std::vector<std::string> seen;
    for (const std::string& section : m_ini.readSections()) {
        const std::string s = normalise(section);
        if (!startsWith(s, prefix)) {
            continue;
        }
        // The sub-key is the next level; deeper sections name it too.
        const std::string original = replaceAll(trim(section), "/", "\\");
        const std::string rest = s.substr(prefix.size());
        const size_t cut = rest.find('\\');
        const std::string upperName = rest.substr(0, cut);
        bool known = false;
        for (const std::string& n : seen) {
            known = known || n == upperName;
        }
        if (known || upperName.empty()) {
            continue;
        }
        seen.push_back(upperName);
        // Keep the spelling of the file: take the same span from the original.
        std::string trimmedOriginal = original;
        while (!trimmedOriginal.empty() && trimmedOriginal.front() == '\\') {
            trimmedOriginal.erase(trimmedOriginal.begin());
        }
        names.push_back(trimmedOriginal.substr(prefix.size(), upperName.size()));
    }
    return names;
}

std::optional<std::string> RegistryFile::readString(std::string_view keyPath,
                                                    std::string_view name) const {
    const std::string wanted = normalise(keyPath);
    for (const std::string& section : m_ini.readSections()) {
        if (normalise(section) == wanted && m_ini.valueExists(section, name)) {
            return m_ini.readString(section, name);
        }
    }
    return std::nullopt;
}

}  // namespace rendo::platform
