// The embedded engine's root of a stand-alone installation: the installed
// root's settings with the engine confined to the data folders. The engine
// reads its settings once per process, so each run of the engine here is
// Firebird's own isql-fb in a process of its own, with FIREBIRD set to the
// root that was made.

#include "db/ConfinedFirebirdRoot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "db/FirebirdConf.h"
#include "db/FirebirdEnvironment.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "tests/support/TempDir.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;
using platform::joinPath;

constexpr const char* kNotAllowed = "is not allowed by server configuration";

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// isql-fb with the embedded engine of `root`: what it printed, both streams.
std::string isql(const std::string& root, const std::string& lockFolder, const std::string& script,
                 const test::TempDir& dir) {
    const std::string input = dir.write("script.sql", script);
    const std::string command =
        "FIREBIRD=" + quoted(root) + " FIREBIRD_LOCK=" + quoted(lockFolder) +
        " /usr/bin/isql-fb -q -user SYSDBA -ch SJIS_0208 -i " + quoted(input) + " 2>&1";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            out.append(buffer, n);
        }
        ::pclose(pipe);
    }
    return out;
}

class ConfinedRoot : public ::testing::Test {
protected:
    void SetUp() override {
        m_installed = db::FirebirdEnvironment::privateRoot();
        ASSERT_FALSE(m_installed.empty()) << "no firebird/ beside the tests";
        for (const char* folder : {"data", "outside", "roots", "lock"}) {
            fs::create_directory(m_dir.file(folder));
        }
        ::chmod(m_dir.file("roots").c_str(), 0700);
        fs::create_directory_symlink(m_dir.file("outside"), m_dir.file("data/out-link"));
    }

    test::TempDir m_dir;
    std::string m_installed;
};

// Inside the data folder databases are created and attached as always (in
// the installation's character set, which needs the root's own module);
// outside it, by name or through a link under the data folder that leads
// out, the engine refuses to attach and to create, and no file is made.
TEST_F(ConfinedRoot, TheEngineAttachesAndCreatesOnlyInsideTheDataFolders) {
    // The data folder is named through a link, as an installation may have
    // it; databases in it are reached by either name.
    fs::create_directory_symlink(m_dir.file("data"), m_dir.file("data-link"));
    const std::string root =
        db::ConfinedFirebirdRoot::Make(m_installed, {m_dir.file("data-link")}, m_dir.file("roots"));
    const std::string lock = m_dir.file("lock");
    const std::string inside = m_dir.file("data-link/inside.fdb");
    const std::string made = isql(root, lock,
                                  "CREATE DATABASE '" + inside +
                                      "' DEFAULT CHARACTER SET SJIS_0208;\n"
                                      "CREATE TABLE T (S VARCHAR(10));\nCOMMIT;\n"
                                      "INSERT INTO T VALUES ('abc');\nSELECT S FROM T;\n",
                                  m_dir);
    EXPECT_NE(made.find("abc"), std::string::npos) << made;
    EXPECT_EQ(made.find("Statement failed"), std::string::npos) << made;
    const std::string again = isql(
        root, lock, "CONNECT '" + m_dir.file("data/inside.fdb") + "';\nSELECT S FROM T;\n", m_dir);
    EXPECT_NE(again.find("abc"), std::string::npos) << again;

    // A database of someone else's outside, made without the confinement.
    const std::string theirs = m_dir.file("outside/theirs.fdb");
    const std::string unconfined =
        isql(m_installed, lock, "CREATE DATABASE '" + theirs + "';\n", m_dir);
    ASSERT_TRUE(fs::exists(theirs)) << unconfined;

    struct Case {
        const char* what;
        std::string statement;
        std::string mustNotExist;
    } const cases[] = {
        {"attaching outside by name", "CONNECT '" + theirs + "';", ""},
        {"attaching through a link leading out",
         "CONNECT '" + m_dir.file("data/out-link/theirs.fdb") + "';", ""},
        {"attaching a name with '..' that leads out",
         "CONNECT '" + m_dir.file("data/../outside/theirs.fdb") + "';", ""},
        {"creating outside by name", "CREATE DATABASE '" + m_dir.file("outside/made.fdb") + "';",
         m_dir.file("outside/made.fdb")},
        {"creating through a link leading out",
         "CREATE DATABASE '" + m_dir.file("data/out-link/made2.fdb") + "';",
         m_dir.file("outside/made2.fdb")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string result = isql(root, lock, c.statement + "\n", m_dir);
        EXPECT_NE(result.find(kNotAllowed), std::string::npos) << result;
        if (!c.mustNotExist.empty()) {
            EXPECT_FALSE(fs::exists(c.mustNotExist));
        }
    }
}

// Runs of one installation share one root; other data folders make another,
// and a data folder given through a link is named resolved (as the engine
// compares). The installed root's own access setting never survives.
TEST_F(ConfinedRoot, OneRootPerSetOfDataFoldersWithTheFoldersResolved) {
    // An installed root of the test's own: a setting of its own for access,
    // "$(root)" in its settings, a module and a message file.
    const std::string installed = m_dir.file("installed");
    fs::create_directories(joinPath(installed, "intl"));
    m_dir.write("installed/firebird.conf",
                "# comment DatabaseAccess = Full\nDatabaseAccess = Full\n"
                "SecurityDatabase = $(root)/security3.fdb\nTempCacheLimit = 1M\n");
    m_dir.write("installed/plugins.conf", "Config = X { path = $(root)/udr }\n");
    m_dir.write("installed/intl/libfbintl.so", "module bytes");
    m_dir.write("installed/intl/fbintl.conf", "intl settings\n");
    m_dir.write("msg", "messages");
    fs::create_symlink(m_dir.file("msg"), joinPath(installed, "firebird.msg"));
    fs::create_directory_symlink(m_dir.file("data"), m_dir.file("data-link"));

    const std::string roots = m_dir.file("roots");
    const std::string first =
        db::ConfinedFirebirdRoot::Make(installed, {m_dir.file("data-link")}, roots);
    EXPECT_EQ(db::ConfinedFirebirdRoot::Make(installed, {m_dir.file("data")}, roots), first);
    const std::string other =
        db::ConfinedFirebirdRoot::Make(installed, {m_dir.file("outside")}, roots);
    EXPECT_NE(other, first);

    const std::string canonicalInstalled = fs::canonical(installed).native();
    EXPECT_EQ(platform::readFileBytes(joinPath(first, "firebird.conf")),
              "# comment DatabaseAccess = Full\nSecurityDatabase = " + canonicalInstalled +
                  "/security3.fdb\nTempCacheLimit = 1M\nDatabaseAccess = Restrict " +
                  fs::canonical(m_dir.file("data")).native() + "\n");
    EXPECT_EQ(platform::readFileBytes(joinPath(first, "plugins.conf")),
              "Config = X { path = " + canonicalInstalled + "/udr }\n");
    EXPECT_EQ(fs::read_symlink(joinPath(first, "firebird.msg")), fs::canonical(m_dir.file("msg")));
    // The module is a file of the root's own, not a link.
    const fs::path module = joinPath(first, "intl/libfbintl.so");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(module)));
    EXPECT_EQ(platform::readFileBytes(module.native()), "module bytes");
    struct stat info {};
    ASSERT_EQ(::lstat(first.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u);
}

TEST(FirebirdConf, AFolderTheEnginesListCannotCarryIsRefused) {
    const test::TempDir dir;
    fs::create_directory(dir.file("a;b"));
    EXPECT_THROW(db::FirebirdConf::accessFolders({dir.file("a;b")}), std::runtime_error);
    EXPECT_EQ(db::FirebirdConf::databaseAccessLine({}), "DatabaseAccess = None\n");
    EXPECT_EQ(db::FirebirdConf::accessFolders({"", "relative/folder"}), std::vector<std::string>());
}

}  // namespace
}  // namespace rendo
