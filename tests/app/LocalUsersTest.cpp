// Two local users on one machine, as in an office where a colleague (or
// someone who got a colleague's account) works beside the operator: what one
// leaves in the folders every user may write never reaches the other's files.
// The program runs as a user of its own (setpriv), so these tests need root.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/KnownFolders.h"
#include "platform/Paths.h"
#include "tests/app/ChildProcess.h"
#include "tests/app/LocalUser.h"
#include "tests/app/TestInstallation.h"
#include "tests/support/FirebirdFixtures.h"
#include "tests/support/TempDir.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;
using platform::joinPath;
using test::ChildProcess;
using test::LocalUser;
using test::ProgramResult;
using test::TempDir;
using test::TestInstallation;

// What the folders of one user's run hold: the names and, for each link,
// where it leads.
std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> entries;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::string text = entry.path().filename().string();
        if (entry.is_symlink()) {
            text += " -> " + fs::read_symlink(entry.path()).string();
        }
        entries.push_back(text);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

class LocalUsers : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "acting as two local users needs root (setpriv, useradd)";
        }
        // The accounts and the folder names in /tmp are the machine's: one
        // test run at a time uses them.
        m_machineLock =
            ::open("/tmp/rendo-local-users-test.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(m_machineLock, 0);
        ASSERT_EQ(::flock(m_machineLock, LOCK_EX), 0);
        const auto victim = LocalUser::Named("rendo-operator");
        const auto intruder = LocalUser::Named("rendo-intruder");
        if (!victim || !intruder) {
            GTEST_SKIP() << "no second local user could be made (useradd)";
        }
        m_victim = *victim;
        m_intruder = *intruder;
        m_lockFolder = "/tmp/rendo-firebird-" + std::to_string(m_victim.uid);
        removeLockFolders();

        m_installation = TestInstallation::BuildSample(m_dir.file("installation"));
        for (const char* folder : {"home", "config", "xdg-data", "tmp"}) {
            fs::create_directories(m_dir.file(folder));
        }
        // The operator's private file, which a planted link must never reach.
        m_private = m_dir.write("home/private.txt", "顧問先の連絡先");
        ::chmod(m_private.c_str(), 0600);
        m_victim.own(m_dir.path());
    }

    void TearDown() override {
        removeLockFolders();
        if (m_machineLock >= 0) {
            ::close(m_machineLock);
        }
    }

    // Every lock folder of the operator's: the predictable one and the fresh
    // ones beside it.
    std::vector<std::string> lockFolders() const {
        std::vector<std::string> folders;
        for (const auto& entry : fs::directory_iterator("/tmp")) {
            const std::string path = entry.path().string();
            if (path == m_lockFolder || path.starts_with(m_lockFolder + ".")) {
                folders.push_back(path);
            }
        }
        return folders;
    }
    void removeLockFolders() const {
        for (const std::string& folder : lockFolders()) {
            fs::remove_all(folder);
        }
    }

    // A program run as the operator, run by cron: no runtime folder.
    ProgramResult runAsOperator(const std::string& program, const std::vector<std::string>& command,
                                const std::string& input = {}) {
        ChildProcess child("/usr/bin/setpriv");
        child.setEnvironment("HOME", m_dir.file("home"));
        child.setEnvironment("XDG_CONFIG_HOME", m_dir.file("config"));
        child.setEnvironment("XDG_DATA_HOME", m_dir.file("xdg-data"));
        child.removeEnvironment("XDG_RUNTIME_DIR");
        child.removeEnvironment("FIREBIRD_LOCK");
        child.setEnvironment("TMPDIR", m_dir.file("tmp"));
        child.setEnvironment("RENDO_COMMON_APPDATA", m_installation.commonAppData);
        child.setEnvironment("RENDO_REGISTRY", m_installation.registryFile);
        child.setEnvironment("RENDO_PASSWORD", "tanto");
        child.setStandardInput(input);
        std::vector<std::string> arguments{"--reuid=" + std::to_string(m_victim.uid),
                                           "--regid=" + std::to_string(m_victim.gid),
                                           "--clear-groups", "--", program};
        arguments.insert(arguments.end(), command.begin(), command.end());
        return child.run(arguments);
    }

    // The command-line export of data-list row 1 as the operator.
    ProgramResult exportAsOperator() {
        const std::string soranis = joinPath(
            platform::extractFileDir(platform::KnownFolders::programFile()), "soranis-rendo");
        return runAsOperator(soranis, {"--export", "--operator", "12", "--data-no", "1", "--output",
                                       m_dir.file("home/return.xml")});
    }

    TempDir m_dir;
    TestInstallation m_installation;
    LocalUser m_victim;
    LocalUser m_intruder;
    std::string m_lockFolder;
    std::string m_private;
    int m_machineLock = -1;
};

TEST_F(LocalUsers, AnEngineLockFolderThatAnotherUserMadeFirstIsNeverUsed) {
    // The names the engine gives its files in the lock folder, as a run in a
    // folder of the operator's own shows them.
    const ProgramResult own = exportAsOperator();
    ASSERT_EQ(own.exitCode, 0) << own.err;
    const std::vector<std::string> engineFiles = entriesOf(m_lockFolder);
    ASSERT_FALSE(engineFiles.empty());
    struct stat made {};
    ASSERT_EQ(::lstat(m_lockFolder.c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & 07777, 0700u);
    EXPECT_EQ(made.st_uid, m_victim.uid);
    removeLockFolders();

    const std::string elsewhere = m_dir.file("intruders-folder");
    struct Case {
        const char* what;
        std::function<void()> plant;  // as the intruder, before the run
    } const cases[] = {
        {"a folder of another user's, open to all",
         [&] {
             fs::create_directory(m_lockFolder);
             ::chmod(m_lockFolder.c_str(), 0777);
             m_intruder.own(m_lockFolder);
         }},
        {"a folder of another user's with the operator's mode",
         [&] {
             fs::create_directory(m_lockFolder);
             ::chmod(m_lockFolder.c_str(), 0700);
             m_intruder.own(m_lockFolder);
         }},
        {"a link to a folder of the operator's",
         [&] {
             fs::create_directory(elsewhere);
             ::chmod(elsewhere.c_str(), 0700);
             m_victim.own(elsewhere);
             fs::create_directory_symlink(elsewhere, m_lockFolder);
             m_intruder.own(m_lockFolder);
         }},
        {"a folder of the operator's that anyone may write",
         [&] {
             fs::create_directory(m_lockFolder);
             ::chmod(m_lockFolder.c_str(), 0777);
             m_victim.own(m_lockFolder);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeLockFolders();
        fs::remove_all(elsewhere);
        c.plant();
        // Under every name the engine uses, a link to the operator's
        // private file (where the folder is a link, inside its target).
        const std::string plantedIn = fs::is_symlink(m_lockFolder) ? elsewhere : m_lockFolder;
        for (const std::string& name : engineFiles) {
            const std::string link = joinPath(plantedIn, name);
            fs::create_symlink(m_private, link);
            m_intruder.own(link);
        }
        const std::vector<std::string> planted = entriesOf(plantedIn);

        const ProgramResult result = exportAsOperator();
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(platform::readFileBytes(m_private), "顧問先の連絡先");
        struct stat file {};
        ASSERT_EQ(::stat(m_private.c_str(), &file), 0);
        EXPECT_EQ(file.st_mode & 07777, 0600u);
        EXPECT_EQ(entriesOf(plantedIn), planted) << "the planted folder was used";
        // The run had a fresh folder of its own.
        bool fresh = false;
        for (const std::string& folder : lockFolders()) {
            struct stat entry {};
            if (folder != m_lockFolder && ::lstat(folder.c_str(), &entry) == 0) {
                fresh = S_ISDIR(entry.st_mode) && entry.st_uid == m_victim.uid &&
                        (entry.st_mode & 07777) == 0700;
            }
        }
        EXPECT_TRUE(fresh);
    }
    fs::remove_all(elsewhere);
}

}  // namespace
}  // namespace rendo
