#pragma once

#include <optional>
#include <string>
#include <vector>

#include "db/DatabaseAccount.h"

namespace rendo::db {
class Database;
}

namespace rendo::test {

// The database account of the private Firebird root (bin/firebird/account.ini).
// Throws std::runtime_error when the root has none: the build makes it.
db::DatabaseAccount databaseAccount();

// The framework's three connection lines for the account.
std::vector<std::string> connectionParams();

// Connects `database` to `name` with the account and lc_ctype=SJIS_0208.
void connect(db::Database& database, const std::string& name);

// Runs statements on a database through a connection of their own, each
// committed; a database may be local or "host/port:path".
void runSql(const std::string& database, const std::string& sql);
// The first column of the first row as text ("" when there is no row).
std::string querySql(const std::string& database, const std::string& sql);

// Databases made from schema/ (the files copied beside the programs): the
// system database (hmaccdef.sql) and a dataset database (hmacc.sql). `name` is a
// local path (embedded engine) or a server name ("127.0.0.1/3059:/path").
void createSystemDatabase(const std::string& name);
void createDatasetDatabase(const std::string& name);

// Adds an operator of the group to a system database; the password is kept as
// its hash, made by the database's own RENDO_PASSWORD_HASH.
void addOperator(db::Database& system, int groupId, int loginCode, const std::string& name,
                 const std::string& password, int jobLevel = 0);

// The Firebird server that the ctest fixture "firebird_server" runs for the
// client/server tests (tests/support/firebird-test-server.sh), found through
// its state folder, which ctest names in RENDO_TEST_SERVER_STATE.
struct TestServer {
    std::string address;         // "127.0.0.1/<port>", the host part of a database name
    std::string databaseFolder;  // where tests may create databases
    std::string dataFolder;      // the server's data folder for its file routines
    std::string outsideFolder;   // a folder outside the server's data folders
    // "127.0.0.1/<port>:<databaseFolder>/<file>"
    std::string databaseName(const std::string& file) const;
    std::string localPath(const std::string& file) const;
};
// nullopt when the test runs outside that fixture.
std::optional<TestServer> testServer();

// A folder of a test's own in that server's data folder (where the server's
// file routines may act), named after `prefix`, this process and a counter;
// removed with everything in it when the object goes. The server runs on this
// machine, so the test reaches the files directly as well.
class TestServerFolder {
public:
    TestServerFolder(const TestServer& server, const std::string& prefix);
    ~TestServerFolder();
    TestServerFolder(const TestServerFolder&) = delete;
    TestServerFolder& operator=(const TestServerFolder&) = delete;

    const TestServer& server() const { return m_server; }
    const std::string& path() const { return m_path; }
    // A file as the server names it: "127.0.0.1/<port>:<path>".
    std::string remote(const std::string& file) const { return m_server.address + ":" + file; }

private:
    TestServer m_server;
    std::string m_path;
};

}  // namespace rendo::test
