// An ordinary local user of the data server's computer who can read the
// database account (as every user of the program can) and has nothing but
// Firebird's own isql-fb, against the project's server on loopback (the ctest
// fixture "firebird_server"): what the server refuses them. The user is made
// and acted as with useradd and setpriv, so these tests need root.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "db/DatabaseAccount.h"
#include "platform/KnownFolders.h"
#include "platform/Paths.h"
#include "tests/app/ChildProcess.h"
#include "tests/app/LocalUser.h"
#include "tests/support/FirebirdFixtures.h"
#include "tests/support/TempDir.h"

namespace rendo {
namespace {

namespace fs = std::filesystem;
using platform::joinPath;
using test::ChildProcess;
using test::LocalUser;
using test::ProgramResult;

constexpr const char* kNotAllowed = "is not allowed by server configuration";

class LocalUsersServer : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "acting as another local user needs root (setpriv, useradd)";
        }
        const auto server = test::testServer();
        ASSERT_TRUE(server) << "RENDO_TEST_SERVER_STATE is not set: run through ctest";
        m_server = *server;
        // The account is the machine's: one test run at a time acts as it.
        m_machineLock =
            ::open("/tmp/rendo-local-users-test.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(m_machineLock, 0);
        ASSERT_EQ(::flock(m_machineLock, LOCK_EX), 0);
        const auto intruder = LocalUser::Named("rendo-intruder");
        if (!intruder) {
            GTEST_SKIP() << "no second local user could be made (useradd)";
        }
        m_intruder = *intruder;
        m_account = test::databaseAccount();

        // An installation in the server's data folder, and the system
        // database of another one (root's) outside it, with links under the
        // data folder that lead there.
        m_area.emplace(m_server, "local-user");
        m_outside = joinPath(m_server.outsideFolder, fs::path(m_area->path()).filename().string());
        fs::create_directories(m_area->path());
        fs::create_directories(m_outside);
        test::createSystemDatabase(m_area->remote(inside("hmaccdef.fdb")));
        fs::copy_file(inside("hmaccdef.fdb"), joinPath(m_outside, "hmaccdef.fdb"));
        fs::permissions(joinPath(m_outside, "hmaccdef.fdb"), fs::perms(0660));
        fs::create_directory_symlink(m_outside, inside("sysdir-link"));
        fs::create_symlink(joinPath(m_outside, "hmaccdef.fdb"), inside("hmacc-link.fdb"));
        m_intruder.own(m_home.path());
    }

    void TearDown() override {
        std::error_code ignored;
        if (!m_outside.empty()) {
            fs::remove_all(m_outside, ignored);
        }
        if (m_machineLock >= 0) {
            ::close(m_machineLock);
        }
    }

    std::string inside(const std::string& name) const { return joinPath(m_area->path(), name); }
    std::string remote(const std::string& path) const { return m_server.address + ":" + path; }

    // A program run as the local user, with the account in the environment
    // (where isql-fb takes it) and the machine's own client configuration.
    ProgramResult runAsUser(const std::vector<std::string>& command,
                            const std::string& input = {}) const {
        ChildProcess program("/usr/bin/setpriv");
        program.setEnvironment("HOME", m_home.path());
        program.setEnvironment("ISC_USER", m_account.user);
        program.setEnvironment("ISC_PASSWORD", m_account.password);
        program.removeEnvironment("FIREBIRD");
        program.removeEnvironment("FIREBIRD_LOCK");
        program.setStandardInput(input);
        std::vector<std::string> arguments{"--reuid=" + std::to_string(m_intruder.uid),
                                           "--regid=" + std::to_string(m_intruder.gid),
                                           "--clear-groups", "--"};
        arguments.insert(arguments.end(), command.begin(), command.end());
        return program.run(arguments);
    }

    ProgramResult isql(const std::string& script) const {
        return runAsUser({"/usr/bin/isql-fb", "-q"}, script);
    }

    test::TestServer m_server;
    std::optional<test::TestServerFolder> m_area;
    std::string m_outside;
    test::TempDir m_home;
    LocalUser m_intruder;
    db::DatabaseAccount m_account;
    int m_machineLock = -1;
};

// The engine reaches only the data folders: another installation's database
// is refused by its name and by every link under a data folder that leads to
// it, and so is a database created there. The account itself works (the
// installation's own system database opens), so each refusal is the
// server's confinement, not a wrong password.
TEST_F(LocalUsersServer, TheEngineRefusesEveryPlaceOutsideTheDataFolders) {
    const ProgramResult own =
        isql("CONNECT '" + remote(inside("hmaccdef.fdb")) + "';\nSELECT COUNT(*) FROM OPERATOR;\n");
    EXPECT_EQ(own.err, "");
    EXPECT_NE(own.out.find("COUNT"), std::string::npos) << own.out;

    struct Case {
        const char* what;
        std::string statement;
        std::string mustNotExist;
    } const cases[] = {
        {"a database outside by its name",
         "CONNECT '" + remote(joinPath(m_outside, "hmaccdef.fdb")) + "';", ""},
        {"a system folder (SYSDIR) that is a link leading out",
         "CONNECT '" + remote(inside("sysdir-link/hmaccdef.fdb")) + "';", ""},
        {"a database file that is a link leading out",
         "CONNECT '" + remote(inside("hmacc-link.fdb")) + "';", ""},
        {"creating a database outside",
         "CREATE DATABASE '" + remote(joinPath(m_outside, "made.fdb")) + "';",
         joinPath(m_outside, "made.fdb")},
        {"creating a database through a link leading out",
         "CREATE DATABASE '" + remote(inside("sysdir-link/made2.fdb")) + "';",
         joinPath(m_outside, "made2.fdb")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramResult result = isql(c.statement + "\n");
        EXPECT_NE(result.err.find(kNotAllowed), std::string::npos) << result.err;
        if (!c.mustNotExist.empty()) {
            EXPECT_FALSE(fs::exists(c.mustNotExist));
        }
    }
}

// With the account but without an operator's logon, each file routine of the
// system database answers "no permission" and touches nothing.
TEST_F(LocalUsersServer, TheFileRoutinesRefuseAnAttachmentWithoutALogon) {
    const std::string script = "CONNECT '" + remote(inside("hmaccdef.fdb")) +
                               "';\n"
                               "SELECT WBOOL FROM FILEOPERATION('FEXIST', '" +
                               inside("hmaccdef.fdb") +
                               "', '');\n"
                               "SELECT WBOOL FROM FILEOPERATION('FCOPY', '" +
                               inside("hmaccdef.fdb") + "', '" + inside("copied.fdb") +
                               "');\n"
                               "SELECT WBOOL FROM DIRECTORYTEST('MKDIR', '" +
                               inside("made") +
                               "');\n"
                               "SELECT SHORTNAME FROM LONGTOSHORTFILENAME('/srv/./data');\n";
    const ProgramResult result = isql(script);
    for (const char* routine : {"FILEOPERATION", "DIRECTORYTEST", "LONGTOSHORTFILENAME"}) {
        SCOPED_TRACE(routine);
        EXPECT_NE(result.err.find(std::string("no permission for EXECUTE access to PROCEDURE ") +
                                  routine),
                  std::string::npos)
            << result.err;
    }
    EXPECT_FALSE(fs::exists(inside("copied.fdb")));
    EXPECT_FALSE(fs::exists(inside("made")));
}

// A data server of the user's own, with the program's files, does not listen
// beyond this computer while the account has the shipped password.
TEST_F(LocalUsersServer, AServerBeyondLoopbackWithTheShippedPasswordIsRefused) {
    fs::create_directories(m_home.file("data"));
    m_intruder.own(m_home.path());
    const std::string tool =
        joinPath(platform::extractFileDir(platform::KnownFolders::programFile()), "rendo-server");
    const ProgramResult result =
        runAsUser({tool, "start", "--listen", "0.0.0.0", "--port", "1", "--state",
                   m_home.file("state"), "--data-dir", m_home.file("data")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("rendo-server set-password"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(m_home.file("state/server.pid")));
}

}  // namespace
}  // namespace rendo
