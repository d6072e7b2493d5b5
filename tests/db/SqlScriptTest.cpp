/*
 * Checks how a schema script is split into statements and how a database is built from one. The
 * splitting cases feed scripts to splitSqlScript and compare the resulting list, covering blank
 * lines, a missing last terminator, terminators inside literals and quoted names, comments, and
 * SET TERM changes of terminator. The other two tests build real database files through the test
 * fixtures and then inspect them: one reads MON$DATABASE to see that forced writes are on, the
 * other checks that a schema which fails leaves no file behind.
 */
#include <gtest/gtest.h>

#include "db/Database.h"
#include "db/FbError.h"
#include "db/Query.h"
#include "db/SqlScript.h"
#include "db/Transaction.h"
#include "platform/Paths.h"
#include "tests/support/FirebirdFixtures.h"
#include "tests/support/TempDir.h"

using rendo::db::splitSqlScript;

TEST(SqlScript, SplitsAtTheCurrentTerminator) {
    struct Case {
        const char* what;
        const char* script;
        // The statements in order, without their terminators, comments or SET TERM lines.
        std::vector<std::string> statements;
    } cases[] = {
        {"statements and blank lines",
         "CREATE TABLE A (X INTEGER);\n\nCREATE TABLE B (Y INTEGER);\n",
         {"CREATE TABLE A (X INTEGER)", "CREATE TABLE B (Y INTEGER)"}},
        {"a last statement without terminator",
         "SELECT 1 FROM RDB$DATABASE",
         {"SELECT 1 FROM RDB$DATABASE"}},
        {"terminator inside a literal and an identifier",
         "INSERT INTO \"A;B\" VALUES ('x;y');",
         {"INSERT INTO \"A;B\" VALUES ('x;y')"}},
        {"comments are dropped, their terminators too",
         "/* header; */\n-- note; more\nCREATE TABLE A (X INTEGER); -- trailing;\n",
         {"CREATE TABLE A (X INTEGER)"}},
        {"SET TERM around a procedure body",
         "SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN X = 1; Y = :X; END^\nSET TERM ; ^\nCOMMIT;",
         {"CREATE PROCEDURE P AS BEGIN X = 1; Y = :X; END", "COMMIT"}},
        {"SET TERM in lower case with a longer terminator",
         "set term !! ;\nA; B!!\nset term ; !!\nC;",
         {"A; B", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A mismatch prints both vectors, and SCOPED_TRACE names the failing case.
        EXPECT_EQ(splitSqlScript(c.script), c.statements);
    }
}

TEST(SqlScript, ADatabaseBuiltFromItsSchemaWritesThroughToTheDisk) {
    // Built without forced writes for speed, it must not stay that way.
    rendo::test::TempDir dir;
    const std::string path = dir.file("built.fdb");
    rendo::test::createDatasetDatabase(path);
    rendo::db::Database database;
    rendo::test::connect(database, path);
    rendo::db::Transaction transaction(database);
    transaction.start();
    rendo::db::Query query(database, transaction);
    query.setSql("SELECT MON$FORCED_WRITES FROM MON$DATABASE");
    query.open();
    // The first column, read by index; 1 means forced writes are on for the built file.
    EXPECT_EQ(query.field(0u).asInt(), 1);
}

TEST(SqlScript, SchemaThatFailsLeavesNoDatabaseBehind) {
    rendo::test::TempDir dir;
    const std::string schema = dir.write("broken.sql",
                                         "CREATE TABLE A (X INTEGER);\n"
                                         "CREATE TABLE A (X INTEGER);\n");  // the second one fails
    const std::string path = dir.file("broken.fdb");
    // The test database account, which createDatabaseFromSchema needs to create the file.
    const auto account = rendo::test::databaseAccount();
    EXPECT_THROW(rendo::db::createDatabaseFromSchema(path, account.user, account.password, schema),
                 rendo::db::FbError);
    // The failure must not leave a partly built file at the path.
    EXPECT_FALSE(rendo::platform::fileExists(path));
}
