/*
 * Gives each test a fresh, uniquely named folder under the system temporary folder, with helpers
 * to build paths in it and to write and read files as raw bytes; the destructor removes the whole
 * tree.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/Paths.h"

namespace rendo::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rendo-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place with characters of its own choosing and creates the
    // folder, so the name is unique.
    if (!::mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Read-only folders made by tests must not keep their content alive.
    for (auto& entry : std::filesystem::recursive_directory_iterator(m_path, ec)) {
        // Owner permissions are added, not set, on every entry, so that a folder without write or
        // search rights cannot stop remove_all; errors go into ec instead of throwing.
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::file(std::string_view name) const {
    return platform::joinPath(m_path, name);
}

std::string TempDir::write(std::string_view name, std::string_view bytes) const {
    const std::string path = file(name);
    // Missing parent folders are created first, so a name such as a/b.txt works.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string TempDir::read(std::string_view name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace rendo::test
