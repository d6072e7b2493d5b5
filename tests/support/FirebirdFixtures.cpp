/*
 * Helpers for database tests. They read the account of the private Firebird root and connect with
 * it. They run or query SQL through short-lived connections, create system and dataset databases
 * from schema scripts, add operators, and find the client/server test server and a private folder
 * in its data area. Each connection made here takes its parameters from connectionParams, so the
 * account is read again on every connect.
 */
#include "tests/support/FirebirdFixtures.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "db/Database.h"
#include "db/FirebirdEnvironment.h"
#include "db/Query.h"
#include "db/SqlScript.h"
#include "db/Transaction.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"

namespace rendo::test {

db::DatabaseAccount databaseAccount() {
    // The environment is prepared before the account is read, on every call, and a missing account
    // becomes an exception, so callers never see an empty value.
    db::FirebirdEnvironment::prepare();
    auto account = db::FirebirdEnvironment::account();
    if (!account) {
        throw std::runtime_error("the private Firebird root has no database account (account.ini)");
    }
    return *account;
}

void runSql(const std::string& database, const std::string& sql) {
    db::Database connection;
    connect(connection, database);
    db::runSqlScript(connection, sql);
    connection.disconnect();
}

std::string querySql(const std::string& database, const std::string& sql) {
    db::Database connection;
    connect(connection, database);
    db::Transaction transaction(connection);
    transaction.start();
    db::Query query(connection, transaction);
    query.setSql(sql);
    query.open();
    // An empty result gives an empty string without touching field 0.
    const std::string value = query.eof() ? std::string() : query.field(0u).asString();
    query.close();
    // The transaction is committed before disconnecting, so the connection ends with no
    // transaction open.
    transaction.commit();
    connection.disconnect();
    return value;
}

std::vector<std::string> connectionParams() {
    const db::DatabaseAccount account = databaseAccount();
    // The character set of the connection is fixed here, so text parameters and results pass in
    // SJIS_0208.
    return {"user_name=" + account.user, "password=" + account.password, "lc_ctype=SJIS_0208"};
}

void connect(db::Database& database, const std::string& name) {
    database.setName(name);
    database.params() = connectionParams();
    // The name, parameters and dialect are all set before connect, which uses them.
    database.setSqlDialect(3);
    database.connect();
}

void createSystemDatabase(const std::string& name) {
    const db::DatabaseAccount account = databaseAccount();
    db::createDatabaseFromSchema(name, account.user, account.password,
                                 platform::joinPath(db::schemaFolder(), "hmaccdef.sql"));
}

// The same as createSystemDatabase except for the schema script taken from schemaFolder.
void createDatasetDatabase(const std::string& name) {
    const db::DatabaseAccount account = databaseAccount();
    db::createDatabaseFromSchema(name, account.user, account.password,
                                 platform::joinPath(db::schemaFolder(), "hmacc.sql"));
}

void addOperator(db::Database& system, int groupId, int loginCode, const std::string& name,
                 const std::string& password, int jobLevel) {
    // The insert runs in a transaction of its own and is committed at once, so the operator is
    // there for other connections when this returns.
    db::Transaction transaction(system);
    transaction.start();
    db::Query query(system, transaction);
    query.setSql(
        "INSERT INTO OPERATOR (GROUPID, OPCODE, OPNAME, PASSHASH, JOBLEVEL)\n"
        "VALUES (:GROUPID, :OPCODE, :OPNAME, RENDO_PASSWORD_HASH(:PASSWORD), :JOBLEVEL)");
    query.param("GROUPID").setInt(groupId);
    query.param("OPCODE").setInt(loginCode);
    query.param("OPNAME").setString(name);
    query.param("PASSWORD").setString(password);
    query.param("JOBLEVEL").setInt(jobLevel);
    query.execute();
    transaction.commit();
}

std::string TestServer::databaseName(const std::string& file) const {
    return address + ":" + localPath(file);
}

std::string TestServer::localPath(const std::string& file) const {
    return platform::joinPath(databaseFolder, file);
}

std::optional<TestServer> testServer() {
    const char* state = std::getenv("RENDO_TEST_SERVER_STATE");
    // An unset variable and an empty one both mean the test is not running under the fixture.
    if (!state || !*state) {
        return std::nullopt;
    }
    // The address comes from a file named address in the state folder; if that file is missing the
    // result is nullopt, and surrounding whitespace such as a final newline is trimmed.
    const auto address = platform::readFileBytes(platform::joinPath(state, "address"));
    if (!address) {
        return std::nullopt;
    }
    // The three folders are fixed subfolders of the state folder: databases, data and outside.
    return TestServer{platform::trim(*address), platform::joinPath(state, "databases"),
                      platform::joinPath(state, "data"), platform::joinPath(state, "outside")};
}

TestServerFolder::TestServerFolder(const TestServer& server, const std::string& prefix)
    : m_server(server) {
    // The process id keeps concurrent test processes apart, and the counter, shared by every
    // folder made in this process, keeps folders with the same prefix apart within it.
    static int counter = 0;
    m_path = platform::joinPath(server.dataFolder, prefix + "-" + std::to_string(::getpid()) + "-" +
                                                       std::to_string(++counter));
}

TestServerFolder::~TestServerFolder() {
    // Errors are ignored, so a folder that is already gone or cannot be removed never throws from
    // the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

}  // namespace rendo::test
