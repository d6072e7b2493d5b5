/*
 * Answers registry-style queries from an INI file whose section names are key paths. Paths are
 * compared after splitting on either slash, trimming each level, dropping empty levels and
 * upper-casing ASCII. For example, " Software/ Rendo\" and "SOFTWARE\RENDO" name the same key.
 * Every query reads the section list anew from m_ini.
 */
#include "platform/RegistryFile.h"

#include <algorithm>
#include <cstdlib>

#include "platform/StringUtil.h"

namespace rendo::platform {

namespace {

// The levels of a key path: '/' and '\' both separate them, each level is
// taken without the blanks around it, and an empty level is no level.
std::vector<std::string> levels(std::string_view keyPath) {
    std::vector<std::string> out;
    for (const std::string& part : split(replaceAll(keyPath, "/", "\\"), '\\')) {
        std::string level = trim(part);
        if (!level.empty()) {
            out.push_back(std::move(level));
        }
    }
    return out;
}

std::string normalise(std::string_view keyPath) {
    // Example: " a / b\" splits to [a, b] and becomes "A\B".
    return toUpperAscii(join(levels(keyPath), "\\"));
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
    // A path with no levels names no key, rather than matching every section.
    if (wanted.empty()) {
        return false;
    }
    for (const std::string& section : m_ini.readSections()) {
        const std::string s = normalise(section);
        // A key also exists when only deeper sections name it: with section "A\B\C", key "A\B"
        // exists. The added backslash keeps "A\BC" from matching "A\B".
        if (s == wanted || startsWith(s, wanted + "\\")) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> RegistryFile::subKeys(std::string_view keyPath) const {
    const std::string wanted = normalise(keyPath);
    const std::size_t depth = levels(keyPath).size();
    std::vector<std::string> names;
    std::vector<std::string> seen;
    for (const std::string& section : m_ini.readSections()) {
        // The sub-key is the next level; deeper sections name it too.
        const std::vector<std::string> parts = levels(section);
        // Example: for key "A" (depth 1), section "a\b\c" has the parts [a, b, c]; its first level
        // upper-cased is "A", so "b" is a sub-key.
        if (parts.size() <= depth ||
            toUpperAscii(join({parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(depth)},
                              "\\")) != wanted) {
            continue;
        }
        // The spelling of the file, compared without case.
        const std::string& name = parts[depth];
        const std::string upperName = toUpperAscii(name);
        // seen holds upper-cased names, so "B" and "b" from different sections are listed once,
        // under the spelling met first.
        if (std::find(seen.begin(), seen.end(), upperName) != seen.end()) {
            continue;
        }
        seen.push_back(upperName);
        names.push_back(name);
    }
    return names;
}

std::optional<std::string> RegistryFile::readString(std::string_view keyPath,
                                                    std::string_view name) const {
    const std::string wanted = normalise(keyPath);
    for (const std::string& section : m_ini.readSections()) {
        // The first section that normalises to the key and holds the name wins; a section with the
        // same key that lacks the name is passed over.
        if (normalise(section) == wanted && m_ini.valueExists(section, name)) {
            return m_ini.readString(section, name);
        }
    }
    return std::nullopt;
}

}  // namespace rendo::platform
