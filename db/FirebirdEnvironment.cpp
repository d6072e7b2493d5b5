#include "db/FirebirdEnvironment.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "db/ConfinedFirebirdRoot.h"
#include "platform/IniFile.h"
#include "platform/KnownFolders.h"
#include "platform/Paths.h"
#include "platform/PrivateFolder.h"

namespace rendo::db {
namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The engine loads the character-set module from the root's own folder, which
// a file system mounted noexec (a hardened /tmp) does not allow. The roots
// then go to the user's cache folder, a folder of theirs alone as well.
std::string rootsFolderForUser() {
    const std::string folder = FirebirdEnvironment::privateFolderForUser("rendo-firebird-roots");
    struct statvfs mount {};
    if (::statvfs(folder.c_str(), &mount) != 0 || (mount.f_flag & ST_NOEXEC) == 0) {
        return folder;
    }
    std::string cache = environment("XDG_CACHE_HOME");
    if (cache.empty() || cache[0] != '/') {
        const std::string home = environment("HOME");
        cache = home.empty() ? std::string() : platform::joinPath(home, ".cache");
    }
    const std::string inCache =
        cache.empty() ? std::string() : platform::joinPath(cache, "rendo-firebird-roots");
    if (inCache.empty() || !platform::makeFolder(cache) ||
        !platform::PrivateFolder::Ensure(inCache)) {
        throw std::runtime_error("データベースの設定フォルダを作成できません。\n" + folder +
                                 " ではプログラムを実行できない (noexec) ため、" +
                                 (inCache.empty() ? std::string("$HOME/.cache") : inCache) +
                                 " を使えるようにしてください。");
    }
    return inCache;
}

// What the program asked for before the engine started.
std::function<std::vector<std::string>()>& confinement() {
    static std::function<std::vector<std::string>()> dataFolders;
    return dataFolders;
}

// The installed root once a confined root has taken its place in FIREBIRD.
std::string& installedRoot() {
    static std::string root;
    return root;
}

}  // namespace

void FirebirdEnvironment::ConfineTo(std::function<std::vector<std::string>()> dataFolders) {
    confinement() = std::move(dataFolders);
}

std::string FirebirdEnvironment::privateRoot() {
    const std::string programDir = platform::extractFileDir(platform::KnownFolders::programFile());
    if (programDir.empty()) {
        return {};
    }
    const std::string root = platform::joinPath(programDir, "firebird");
    return platform::fileExists(platform::joinPath(root, "firebird.conf")) ? root : std::string();
}

std::string FirebirdEnvironment::root() {
    if (!installedRoot().empty()) {
        return installedRoot();
    }
    const std::string set = environment("FIREBIRD");
    return set.empty() ? privateRoot() : set;
}

std::string FirebirdEnvironment::lockFolderForUser() {
    return privateFolderForUser("rendo-firebird");
}

std::string FirebirdEnvironment::privateFolderForUser(const std::string& name) {
    const std::string runtime = environment("XDG_RUNTIME_DIR");
    // The engine puts its lock files in the folder and follows links planted
    // under their names: a folder that another user made or can write to is
    // never used. Without a runtime folder (cron, su, ssh) the name in /tmp
    // is one that any local user can make first; this run then gets a fresh
    // folder of its own.
    if (!runtime.empty() && platform::dirExists(runtime)) {
        const std::string folder = platform::joinPath(runtime, name);
        if (platform::PrivateFolder::Ensure(folder)) {
            return folder;
        }
    }
    const std::string predictable = "/tmp/" + name + "-" + std::to_string(::getuid());
    if (platform::PrivateFolder::Ensure(predictable)) {
        return predictable;
    }
    const std::string fresh = platform::PrivateFolder::MakeFresh(predictable + ".");
    if (fresh.empty()) {
        throw std::runtime_error(
            "データベースの作業フォルダを作成できません。\n" + predictable +
            "\nこのフォルダを削除するか、環境変数 XDG_RUNTIME_DIR を設定してください。");
    }
    return fresh;
}

void FirebirdEnvironment::prepare() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (environment("FIREBIRD").empty()) {
            const std::string root = privateRoot();
            if (!root.empty()) {
                ::setenv("FIREBIRD", root.c_str(), 1);
            }
        }
        if (::geteuid() != 0 && environment("FIREBIRD_LOCK").empty()) {
            const std::string folder = lockFolderForUser();
            ::setenv("FIREBIRD_LOCK", folder.c_str(), 1);
        }
        if (confinement()) {
            const std::string installed = environment("FIREBIRD");
            if (installed.empty()) {
                throw std::runtime_error(
                    "データベースエンジンの設定フォルダ (firebird) が見つかりません。");
            }
            const std::string confined =
                ConfinedFirebirdRoot::Make(installed, confinement()(), rootsFolderForUser());
            installedRoot() = installed;
            ::setenv("FIREBIRD", confined.c_str(), 1);
        }
    });
}

std::optional<DatabaseAccount> FirebirdEnvironment::account(const std::string& folder) {
    if (folder.empty()) {
        return std::nullopt;
    }
    const platform::IniFile ini(platform::joinPath(folder, "account.ini"));
    DatabaseAccount account{ini.readString("Database", "User"),
                            ini.readString("Database", "Password")};
    if (account.user.empty() || account.password.empty()) {
        return std::nullopt;
    }
    return account;
}

}  // namespace rendo::db
