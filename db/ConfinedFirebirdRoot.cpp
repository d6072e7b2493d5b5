#include "db/ConfinedFirebirdRoot.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "db/FirebirdConf.h"
#include "platform/Paths.h"
#include "platform/PrivateFolder.h"
#include "platform/StringUtil.h"

namespace rendo::db {

namespace fs = std::filesystem;

namespace {

// A digest of the root's settings, for its name: FNV-1a, stable between
// builds and runs.
class Digest {
public:
    void add(std::string_view text) {
        for (const char c : text) {
            m_value = (m_value ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        }
        // A separator, so that "ab"+"c" and "a"+"bc" differ.
        m_value = (m_value ^ 0xFFU) * 1099511628211ULL;
    }
    std::string hex() const {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(m_value));
        return text;
    }

private:
    std::uint64_t m_value = 14695981039346656037ULL;
};

std::string readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.native());
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeWhole(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + path.native());
    }
}

// A folder that this user made in the private folder: a folder, not a link.
bool ownFolder(const fs::path& path) {
    struct stat entry {};
    return ::lstat(path.c_str(), &entry) == 0 && S_ISDIR(entry.st_mode) &&
           entry.st_uid == ::geteuid();
}

// What the root is made of: its configuration files (the installed root's,
// with "$(root)" meaning the installed root still), the message file it
// links to, and the character-set modules it holds.
struct TRootContent {
    std::vector<std::pair<std::string, std::string>> files;  // name in the root, text
    std::string messageFile;                                 // link target, if any
    std::vector<fs::path> modules;                           // files for intl/
};

TRootContent contentOf(const fs::path& installed, const std::vector<std::string>& dataFolders) {
    TRootContent content;
    const std::string rootMacro = "$(root)";
    const auto settings = [&](const std::string& name) {
        return platform::replaceAll(readWhole(installed / name), rootMacro, installed.native());
    };
    // The engine resolves every database path, links included, before it
    // compares it with these folders; they are given resolved for that
    // reason, so that a link under a data folder that leads out is refused.
    content.files.emplace_back(
        "firebird.conf",
        FirebirdConf::without(settings("firebird.conf"), {"DatabaseAccess"}) +
            FirebirdConf::databaseAccessLine(FirebirdConf::accessFolders(dataFolders)));
    for (const char* name : {"plugins.conf", "databases.conf"}) {
        if (fs::exists(installed / name)) {
            content.files.emplace_back(name, settings(name));
        }
    }
    std::error_code error;
    const fs::path message = fs::canonical(installed / "firebird.msg", error);
    if (!error) {
        content.messageFile = message.native();
    }
    // The engine takes a character-set module only from a file of its own
    // in the root's intl/ folder (not through a link); the settings beside
    // it are read from where the engine was built to look.
    for (const auto& entry : fs::directory_iterator(installed / "intl", error)) {
        const fs::path file = fs::canonical(entry.path(), error);
        if (!error && fs::is_regular_file(file)) {
            if (entry.path().extension() == ".so") {
                content.modules.push_back(entry.path());
            } else {
                content.files.emplace_back("intl/" + entry.path().filename().native(),
                                           readWhole(file));
            }
        }
    }
    return content;
}

// A module file and its version, for the names of its shared copy and of
// the roots that hold it: a module that an upgrade replaced is a new one.
std::string moduleVersion(const fs::path& module) {
    const fs::path file = fs::canonical(module);
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        throw std::runtime_error("cannot read " + file.native());
    }
    Digest digest;
    digest.add(file.native());
    digest.add(std::to_string(info.st_size));
    digest.add(std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec));
    return digest.hex();
}

// The copy of a module that the roots of this folder share (a hard link in
// each), one per module version.
fs::path sharedModule(const fs::path& module, const fs::path& privateFolder) {
    const fs::path file = fs::canonical(module);
    const fs::path shared =
        privateFolder / ("module-" + moduleVersion(module) + "-" + module.filename().native());
    struct stat present {};
    if (::lstat(shared.c_str(), &present) == 0 && S_ISREG(present.st_mode) &&
        present.st_uid == ::geteuid()) {
        return shared;
    }
    const std::string made =
        platform::PrivateFolder::MakeFresh((privateFolder / "making-").native());
    if (made.empty()) {
        throw std::runtime_error("cannot make a folder in " + privateFolder.native());
    }
    const fs::path copy = fs::path(made) / module.filename();
    fs::copy_file(file, copy);
    fs::rename(copy, shared);
    fs::remove(made);
    return shared;
}

void writeRoot(const fs::path& folder, const TRootContent& content, const fs::path& privateFolder) {
    fs::create_directory(folder / "intl");
    for (const auto& [name, text] : content.files) {
        writeWhole(folder / name, text);
    }
    if (!content.messageFile.empty()) {
        fs::create_symlink(content.messageFile, folder / "firebird.msg");
    }
    for (const fs::path& module : content.modules) {
        const fs::path shared = sharedModule(module, privateFolder);
        const fs::path own = folder / "intl" / module.filename();
        std::error_code error;
        fs::create_hard_link(shared, own, error);
        if (error) {
            fs::copy_file(shared, own);
        }
    }
}

}  // namespace

std::string ConfinedFirebirdRoot::Make(const std::string& installed,
                                       const std::vector<std::string>& dataFolders,
                                       const std::string& privateFolder) {
    try {
        const fs::path base = fs::canonical(installed);
        const TRootContent content = contentOf(base, dataFolders);
        Digest digest;
        for (const auto& [name, text] : content.files) {
            digest.add(name);
            digest.add(text);
        }
        digest.add(content.messageFile);
        for (const fs::path& module : content.modules) {
            digest.add(moduleVersion(module));
        }
        const fs::path root = fs::path(privateFolder) / ("root-" + digest.hex());
        if (ownFolder(root)) {
            return root.native();
        }
        // Made whole under a name of its own, then given its name in one
        // step: a root found under its name is complete.
        const std::string made =
            platform::PrivateFolder::MakeFresh((fs::path(privateFolder) / "making-").native());
        if (made.empty()) {
            throw std::runtime_error("cannot make a folder in " + privateFolder + ": " +
                                     std::strerror(errno));
        }
        writeRoot(made, content, privateFolder);
        if (::rename(made.c_str(), root.c_str()) == 0) {
            return root.native();
        }
        // Another run of this user's made the same root a moment before.
        if (ownFolder(root)) {
            fs::remove_all(made);
            return root.native();
        }
        return made;
    } catch (const fs::filesystem_error& e) {
        throw std::runtime_error(e.what());
    }
}

}  // namespace rendo::db
