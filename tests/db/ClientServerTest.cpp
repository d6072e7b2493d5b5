// The same layer against a real Firebird server on loopback (the ctest fixture
// "firebird_server"): names "127.0.0.1/<port>:<path>", services over TCP, the
// server routines running inside the server.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "db/Database.h"
#include "db/FbError.h"
#include "db/Query.h"
#include "db/Services.h"
#include "db/Transaction.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"
#include "tests/db/ServerRoutineCases.h"
#include "tests/support/FirebirdFixtures.h"

using namespace rendo::db;
using rendo::test::TestServer;

namespace {

// Each test gets files of its own on the shared server.
std::string uniqueName(const std::string& stem) {
    // The counter is static, so every call in the process gets a new number. Together with the
    // test name and the process id, this keeps file names apart across tests and across test
    // processes sharing the server. For example, process 4242 might get
    // "dataset-ServicesOverTcp-4242-7".
    static int counter = 0;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return stem + "-" + info->name() + "-" + std::to_string(::getpid()) + "-" +
           std::to_string(++counter);
}

// Fixture that takes the server's address and the database account from the test environment
// before each test.
class ClientServer : public ::testing::Test {
protected:
    void SetUp() override {
        auto server = rendo::test::testServer();
        // Runs in CI: a missing server is a failure, never a skip.
        ASSERT_TRUE(server)
            << "RENDO_TEST_SERVER is not set: run through ctest (fixture firebird_server)";
        m_server = *server;
        const auto account = rendo::test::databaseAccount();
        m_user = account.user;
        m_password = account.password;
    }

    // Each call builds a new Services object on the server address with the fixture's account.
    Services services() const { return Services(m_server.address, m_user, m_password); }

    TestServer m_server;
    std::string m_user;
    std::string m_password;
};

}  // namespace

// A row written through parameters must read back unchanged, including 髙 and markup characters in
// SJIS_0208. Joining MON$ATTACHMENTS on CURRENT_CONNECTION shows that this attachment itself runs
// over TCPv4. The protocol is trimmed because the column comes back padded.
TEST_F(ClientServer, ConnectsOverTcpAndKeepsCodePage932Text) {
    const std::string file = uniqueName("dataset") + ".fdb";
    rendo::test::createDatasetDatabase(m_server.databaseName(file));
    Database db;
    rendo::test::connect(db, m_server.databaseName(file));
    Transaction transaction(db);
    transaction.params() = {"read_committed", "rec_version", "nowait"};
    transaction.start();
    Query query(db, transaction);
    query.setSql("INSERT INTO ACCDEF1 (REC, SHOUGOU, KISHU) VALUES (1, :SHOUGOU, :KISHU)");
    query.param("SHOUGOU").setString("髙橋商店 A&<");
    query.param("KISHU").setDate(std::chrono::year{2024} / 1 / 1);
    query.execute();
    query.setSql(
        "SELECT A.SHOUGOU, A.KISHU, M.MON$REMOTE_PROTOCOL AS PROTOCOL\n"
        "FROM ACCDEF1 A CROSS JOIN MON$ATTACHMENTS M\n"
        "WHERE M.MON$ATTACHMENT_ID = CURRENT_CONNECTION");
    query.open();
    EXPECT_EQ(query.field("SHOUGOU").asString(), "髙橋商店 A&<");
    EXPECT_EQ(query.field("KISHU").asDate(), std::chrono::year{2024} / 1 / 1);
    EXPECT_EQ(rendo::platform::trim(query.field("PROTOCOL").asString()), "TCPv4");
    transaction.commit();
    db.disconnect();
    EXPECT_FALSE(db.connected());
}

// Each failure must raise FbError with the status listed for its case, and leave the Database
// unconnected.
TEST_F(ClientServer, ConnectionFailuresCarryTheirStatusCodes) {
    const std::string file = uniqueName("dataset") + ".fdb";
    rendo::test::createDatasetDatabase(m_server.databaseName(file));
    struct Case {
        const char* what;
        std::string name;
        std::string password;
        int status;
    } cases[] = {
        {"wrong password", m_server.databaseName(file), "wrongpw", 335544472},
        {"missing file on the server", m_server.databaseName("absent.fdb"), m_password, 335544344},
        // Nothing listens on port 1 of the loopback address.
        {"server that is down", "127.0.0.1/1:" + m_server.localPath(file), m_password, 335544721},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Database db;
        db.setName(c.name);
        db.params() = {"user_name=" + m_user, "password=" + c.password, "lc_ctype=SJIS_0208"};
        try {
            db.connect();
            // If connect succeeds, FAIL ends this case before the catch is reached.
            FAIL() << "must not connect";
        } catch (const FbError& e) {
            EXPECT_EQ(e.status(), c.status) << e.text();
        }
        EXPECT_FALSE(db.connected());
    }
}

// A second attachment deletes every other attachment from MON$ATTACHMENTS, which cuts this one
// off. Using it then raises FbError. forceClose must still report success, leave the transaction
// inactive, and let the same Database connect again.
TEST_F(ClientServer, DeadConnectionIsDroppedWithoutRaising) {
    const std::string file = uniqueName("dataset") + ".fdb";
    rendo::test::createDatasetDatabase(m_server.databaseName(file));
    Database db;
    rendo::test::connect(db, m_server.databaseName(file));
    Database admin;
    rendo::test::connect(admin, m_server.databaseName(file));
    // Another attachment cuts this one off, as a lost network would.
    Transaction cutter(admin);
    cutter.start();
    Query kill(admin, cutter);
    kill.setSql("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    kill.execute();
    cutter.commit();

    Transaction transaction(db);
    // The failure may come from start or from open; the block accepts either.
    EXPECT_THROW(
        {
            transaction.start();
            Query query(db, transaction);
            query.setSql("SELECT COUNT(*) FROM ACCDEF1");
            query.open();
        },
        FbError);
    EXPECT_TRUE(db.forceClose());
    EXPECT_FALSE(db.connected());
    EXPECT_FALSE(transaction.active());
    rendo::test::connect(db, m_server.databaseName(file));  // and it can be opened again
    EXPECT_TRUE(db.connected());
}

// Validate, backup and restore go through the service manager over TCP. Paths are given as the
// server's own local paths, because the services act on files on the server. A healthy database
// produces no validation lines, while the backup reports progress lines.
TEST_F(ClientServer, ServicesOverTcp) {
    const std::string file = uniqueName("dataset") + ".fdb";
    const std::string path = m_server.localPath(file);
    rendo::test::createDatasetDatabase(m_server.databaseName(file));

    std::vector<std::string> lines;
    services().validate(path, [&](const std::string& line) { lines.push_back(line); });
    EXPECT_TRUE(lines.empty()) << "a healthy database: " << lines.front();

    const std::string backup = m_server.localPath(uniqueName("backup") + ".fbk");
    lines.clear();
    services().backup(path, backup, {}, [&](const std::string& line) { lines.push_back(line); });
    EXPECT_FALSE(lines.empty());
    EXPECT_TRUE(std::filesystem::exists(backup));

    const std::string restored = uniqueName("restored") + ".fdb";
    Services::RestoreOptions options;
    options.replace = false;
    services().restore(backup, m_server.localPath(restored), options, nullptr);
    Database db;
    rendo::test::connect(db, m_server.databaseName(restored));
    EXPECT_TRUE(db.connected());
}

// The shared logon cases run against this server, so the routines execute inside the server
// process.
TEST_F(ClientServer, LogonRoutineRunsInTheServer) {
    const std::string file = uniqueName("hmaccdef") + ".fdb";
    rendo::test::createSystemDatabase(m_server.databaseName(file));
    Database system;
    rendo::test::connect(system, m_server.databaseName(file));
    rendo::test::expectLogonResults(system);
}

TEST_F(ClientServer, ALogonLeftByACrashedComputerIsTakenOver) {
    const std::string file = uniqueName("hmaccdef") + ".fdb";
    rendo::test::createSystemDatabase(m_server.databaseName(file));
    Database system;
    rendo::test::connect(system, m_server.databaseName(file));
    rendo::test::expectDeadLogonTakenOver(
        system, [&](Database& db) { rendo::test::connect(db, m_server.databaseName(file)); });
    rendo::test::expectRepeatedFailuresSlowed(system);
}

// Builds a file tree inside the server's data folder and another outside it. It logs on first,
// because the file routines answer only a logged-on attachment.
TEST_F(ClientServer, FileRoutinesActOnlyInsideTheServersDataFolder) {
    const std::string file = uniqueName("hmaccdef") + ".fdb";
    rendo::test::createSystemDatabase(m_server.databaseName(file));
    Database system;
    rendo::test::connect(system, m_server.databaseName(file));
    const std::string data = rendo::platform::joinPath(m_server.dataFolder, uniqueName("area"));
    const std::string outside =
        rendo::platform::joinPath(m_server.outsideFolder, uniqueName("outside"));
    rendo::test::makeFileTree(data, outside);
    rendo::test::logOnForFileRoutines(system);
    rendo::test::expectFileRoutinesConfined(system, data, outside);
    rendo::test::expectAttachedDatabaseKept(
        system, data, [&](const std::string& path) { return m_server.address + ":" + path; });
}

TEST_F(ClientServer, FileRoutinesAnswerOnlyAnAttachmentThatLoggedOn) {
    const std::string file = uniqueName("hmaccdef") + ".fdb";
    rendo::test::createSystemDatabase(m_server.databaseName(file));
    Database system;
    rendo::test::connect(system, m_server.databaseName(file));
    rendo::test::expectFileRoutinesAnswerOnlyALogon(
        system, [&](Database& db) { rendo::test::connect(db, m_server.databaseName(file)); },
        rendo::platform::joinPath(m_server.dataFolder, uniqueName("area")));
}

// The engine of the data server attaches and creates databases only inside
// its data folders. It resolves links before it compares, so a folder or a
// file under a data folder that is a link to elsewhere is refused as the place
// it leads to is; a link that stays inside is the place inside.
TEST_F(ClientServer, TheEngineReachesOnlyTheDataFolders) {
    namespace fs = std::filesystem;
    using rendo::platform::joinPath;
    // The same system database is copied into a folder inside the data folder and into one outside
    // it. sysdir-link leads to the outside folder, link.fdb to the outside copy, and inner-link
    // back to the inside folder itself.
    const std::string inside = joinPath(m_server.dataFolder, uniqueName("inside"));
    const std::string outside = joinPath(m_server.outsideFolder, uniqueName("elsewhere"));
    fs::create_directories(inside);
    fs::create_directories(outside);
    const std::string made = uniqueName("dataset") + ".fdb";
    rendo::test::createSystemDatabase(m_server.databaseName(made));
    // A system database of another installation, out of the server's reach
    // (as root's or another user's would be).
    fs::copy_file(m_server.localPath(made), joinPath(outside, "hmaccdef.fdb"));
    fs::copy_file(m_server.localPath(made), joinPath(inside, "hmaccdef.fdb"));
    fs::create_directory_symlink(outside, joinPath(inside, "sysdir-link"));
    fs::create_symlink(joinPath(outside, "hmaccdef.fdb"), joinPath(inside, "link.fdb"));
    fs::create_directory_symlink(inside, joinPath(inside, "inner-link"));

    constexpr int kNotAllowed = 335544831;  // "not allowed by server configuration"
    struct Case {
        const char* what;
        std::string path;
        bool create;
        int status;  // 0: reached
    } const cases[] = {
        {"a database outside by name", joinPath(outside, "hmaccdef.fdb"), false, kNotAllowed},
        {"a system folder that is a link leading out", joinPath(inside, "sysdir-link/hmaccdef.fdb"),
         false, kNotAllowed},
        {"a database file that is a link leading out", joinPath(inside, "link.fdb"), false,
         kNotAllowed},
        {"creating a database outside", joinPath(outside, "made.fdb"), true, kNotAllowed},
        {"creating through a link leading out", joinPath(inside, "sysdir-link/made2.fdb"), true,
         kNotAllowed},
        {"a database inside", joinPath(inside, "hmaccdef.fdb"), false, 0},
        {"a link that stays inside", joinPath(inside, "inner-link/hmaccdef.fdb"), false, 0},
    };
    // Every case is reached as address:path. A case expecting status 0 must be reached, and any
    // other case must be refused with that exact status.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = m_server.address + ":" + c.path;
        try {
            if (c.create) {
                Database::createDatabase(name, m_user, m_password, 8192);
            } else {
                Database db;
                rendo::test::connect(db, name);
            }
            EXPECT_EQ(c.status, 0) << "reached";
        } catch (const FbError& e) {
            EXPECT_EQ(e.status(), c.status) << e.text();
        }
    }
    // Refused creates must leave no file behind, not even through the link.
    EXPECT_FALSE(fs::exists(joinPath(outside, "made.fdb")));
    EXPECT_FALSE(fs::exists(joinPath(outside, "made2.fdb")));
}

// The database account is an ordinary user of the server: it owns and may
// create databases, but it is no administrator. It cannot make users, sees
// no account but its own, and the service manager's list of what is attached
// (an administrator's) is refused to it; it still sees its own attachments.
TEST_F(ClientServer, TheDatabaseAccountIsNoAdministrator) {
    // A fixture account, by contrast, may create a database and attach to it.
    const std::string file = uniqueName("dataset") + ".fdb";
    rendo::test::createDatasetDatabase(m_server.databaseName(file));
    Database db;
    rendo::test::connect(db, m_server.databaseName(file));
    Database second;
    rendo::test::connect(second, m_server.databaseName(file));
    // Two attachments are held here, and querySql opens a third, so the count is 3.
    EXPECT_EQ(rendo::test::querySql(m_server.databaseName(file),
                                    "SELECT COUNT(*) FROM MON$ATTACHMENTS\n"
                                    "WHERE MON$SYSTEM_FLAG = 0 AND MON$USER = CURRENT_USER"),
              "3")
        << "its own attachments, the asking one among them";
    EXPECT_EQ(rendo::test::querySql(m_server.databaseName(file),
                                    "SELECT COUNT(*) FROM SEC$USERS WHERE SEC$USER_NAME <> "
                                    "CURRENT_USER"),
              "0");
    EXPECT_THROW(rendo::test::runSql(m_server.databaseName(file),
                                     "CREATE USER INTRUDER PASSWORD 'intruder' USING PLUGIN Srp"),
                 FbError);
    EXPECT_THROW(services().attachedDatabases(), FbError);
}
