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
        m_rootsFolder = "/tmp/rendo-firebird-roots-" + std::to_string(m_victim.uid);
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

    // Every folder of the operator's at a predictable name in /tmp (`name`):
    // the predictable one and the fresh ones beside it.
    static std::vector<std::string> foldersNamed(const std::string& name) {
        std::vector<std::string> folders;
        for (const auto& entry : fs::directory_iterator("/tmp")) {
            const std::string path = entry.path().string();
            if (path == name || path.starts_with(name + ".")) {
                folders.push_back(path);
            }
        }
        return folders;
    }
    std::vector<std::string> lockFolders() const { return foldersNamed(m_lockFolder); }
    void removeLockFolders() const {
        for (const std::string& name : {m_lockFolder, m_rootsFolder}) {
            for (const std::string& folder : foldersNamed(name)) {
                fs::remove_all(folder);
            }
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
    std::string m_rootsFolder;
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

constexpr const char* kNotAllowed = "is not allowed by server configuration";

// The operator's installation beside a copy of its first dataset outside its
// data folders (readable by the operator), and a link under the system data
// folder that leads there.
class LocalUsersConfined : public LocalUsers {
protected:
    void SetUp() override {
        LocalUsers::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        m_systemData = joinPath(m_installation.dataDir, "data");
        m_outside = m_dir.file("outside");
        fs::create_directories(m_outside);
        fs::copy(joinPath(m_systemData, "0001"), joinPath(m_outside, "0001"),
                 fs::copy_options::recursive);
        fs::create_directory_symlink(m_outside, joinPath(m_systemData, "leads-out"));
        m_victim.own(m_outside);
        m_victim.own(joinPath(m_systemData, "leads-out"));
    }

    void registerFirstDatasetIn(const std::string& folder) const {
        test::runSql(m_installation.systemDatabase,
                     "UPDATE DATALIST SET PASNAME='" + folder + "' WHERE REC=1");
    }

    // The places outside that the data list may name for the first dataset.
    std::vector<std::pair<std::string, std::string>> outsidePlaces() const {
        return {{"by its name", joinPath(m_outside, "0001")},
                {"through a link under the system data folder",
                 joinPath(m_systemData, "leads-out/0001")}};
    }

    std::string m_systemData;
    std::string m_outside;
};

// A data list that names a dataset outside the installation's data folders,
// by name or through a link under a data folder, gets the engine's own
// refusal in the operator's run (the dataset itself is readable to the
// operator, and exports from inside). Creating a database there is refused
// as well by the engine settings that the run made for the operator.
TEST_F(LocalUsersConfined, TheEmbeddedEngineRefusesEveryPlaceOutsideTheDataFolders) {
    const ProgramResult inside = exportAsOperator();
    ASSERT_EQ(inside.exitCode, 0) << inside.err;
    for (const auto& [what, folder] : outsidePlaces()) {
        SCOPED_TRACE(what);
        registerFirstDatasetIn(folder);
        const ProgramResult result = exportAsOperator();
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find(kNotAllowed), std::string::npos) << result.err;
    }

    const std::vector<std::string> roots = foldersNamed(m_rootsFolder);
    ASSERT_EQ(roots.size(), 1u);
    std::string root;
    for (const auto& entry : fs::directory_iterator(roots[0])) {
        if (entry.path().filename().string().starts_with("root-")) {
            root = entry.path().string();
        }
    }
    ASSERT_FALSE(root.empty());
    const auto isql = [&](const std::string& statement) {
        return runAsOperator("/usr/bin/env",
                             {"FIREBIRD=" + root, "FIREBIRD_LOCK=" + m_lockFolder,
                              "/usr/bin/isql-fb", "-q", "-user", "SYSDBA"},
                             statement + "\n");
    };
    const ProgramResult made =
        isql("CREATE DATABASE '" + joinPath(m_systemData, "made.fdb") + "';");
    EXPECT_TRUE(fs::exists(joinPath(m_systemData, "made.fdb"))) << made.err;
    for (const std::string& place :
         {joinPath(m_outside, "made.fdb"), joinPath(m_systemData, "leads-out/made2.fdb")}) {
        SCOPED_TRACE(place);
        const ProgramResult result = isql("CREATE DATABASE '" + place + "';");
        EXPECT_NE(result.err.find(kNotAllowed), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(joinPath(m_outside, fs::path(place).filename().string())));
    }
}

// The folder of the engine settings at its predictable name in /tmp, made
// first by another user with settings that would let the engine anywhere
// (under the very name the operator's run uses), is never used: the run
// makes a folder of its own and the engine still refuses the dataset outside.
TEST_F(LocalUsersConfined, EngineSettingsThatAnotherUserPlantedAreNeverUsed) {
    const ProgramResult own = exportAsOperator();
    ASSERT_EQ(own.exitCode, 0) << own.err;
    std::string rootName;
    for (const auto& entry : fs::directory_iterator(m_rootsFolder)) {
        if (entry.path().filename().string().starts_with("root-")) {
            rootName = entry.path().filename().string();
        }
    }
    ASSERT_FALSE(rootName.empty());
    registerFirstDatasetIn(joinPath(m_outside, "0001"));
    // What the run would find there does export the dataset outside.
    const std::string open = m_dir.file("intruders-settings");
    fs::copy(joinPath(m_rootsFolder, rootName), open,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    std::string conf = *platform::readFileBytes(joinPath(open, "firebird.conf"));
    conf.replace(conf.find("DatabaseAccess = Restrict"), std::string::npos,
                 "DatabaseAccess = Full\n");
    fs::remove(joinPath(open, "firebird.conf"));
    m_dir.write("intruders-firebird.conf", conf);
    fs::create_symlink(m_dir.file("intruders-firebird.conf"), joinPath(open, "firebird.conf"));

    // The intruder's folder under the roots folder's own name, with `mode`.
    const auto plantFolder = [&](mode_t mode) {
        return [&, mode] {
            fs::create_directory(m_rootsFolder);
            fs::copy(open, joinPath(m_rootsFolder, rootName),
                     fs::copy_options::recursive | fs::copy_options::copy_symlinks);
            ::chmod(m_rootsFolder.c_str(), mode);
            m_intruder.own(m_rootsFolder);
        };
    };
    struct Case {
        const char* what;
        std::function<void()> plant;  // as the intruder, before the run
    } const cases[] = {
        {"a folder of another user's, open to all", plantFolder(0777)},
        {"a folder of another user's with the operator's mode", plantFolder(0700)},
        {"a link to a folder of the intruder's",
         [&] {
             const std::string theirs = m_dir.file("intruders-folder");
             fs::create_directory(theirs);
             fs::copy(open, joinPath(theirs, rootName),
                      fs::copy_options::recursive | fs::copy_options::copy_symlinks);
             m_intruder.own(theirs);
             fs::create_directory_symlink(theirs, m_rootsFolder);
             m_intruder.own(m_rootsFolder);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeLockFolders();
        fs::remove_all(m_dir.file("intruders-folder"));
        c.plant();
        const ProgramResult result = exportAsOperator();
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find(kNotAllowed), std::string::npos) << result.err;
        EXPECT_EQ(foldersNamed(m_rootsFolder).size(), 2u) << "a fresh folder of its own";
    }
    fs::remove_all(m_dir.file("intruders-folder"));
}

}  // namespace
}  // namespace rendo
