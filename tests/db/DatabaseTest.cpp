// The access layer on the embedded engine: connections, transactions,
// parameters, every column type the program reads, code page 932 text and the
// errors that the data module tells apart.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "db/Database.h"
#include "db/FbError.h"
#include "db/Query.h"
#include "db/SqlScript.h"
#include "db/Transaction.h"
#include "platform/Cp932.h"
#include "platform/EncodingError.h"
#include "platform/Paths.h"
#include "tests/support/FirebirdFixtures.h"
#include "tests/support/TempDir.h"

using namespace rendo::db;
using namespace std::chrono;
using rendo::test::TempDir;

namespace {

// One table with a column for each type the read tests use: integers of three widths, NUMERIC at
// scales 4, 2 and 6, a double, DATE and TIMESTAMP, fixed and varying text, and text and binary
// blobs. REC is the key that later tests insert by, search on and collide on.
constexpr const char* kTableSql =
    "CREATE TABLE ITEMS (\n"
    "  REC INTEGER NOT NULL PRIMARY KEY,\n"
    "  SMALL SMALLINT, WHOLE INTEGER, BIG BIGINT,\n"
    "  MONEY NUMERIC(18,4), PRICE NUMERIC(9,2), RATE NUMERIC(15,6), REAL_NUMBER DOUBLE PRECISION,\n"
    "  DAY_OF DATE, STAMP TIMESTAMP,\n"
    "  CODE CHAR(4), NAME VARCHAR(40),\n"
    "  MEMO BLOB SUB_TYPE TEXT, PICTURE BLOB SUB_TYPE BINARY)";

// Each test of this fixture gets a newly created database file in m_dir, already connected and
// holding the empty ITEMS table before its body runs.
class EmbeddedDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        m_path = m_dir.file("test.fdb");
        const auto account = rendo::test::databaseAccount();
        // createDatabase is static and takes no Database object, so m_db connects to the new file
        // separately on the next line.
        Database::createDatabase(m_path, account.user, account.password);
        rendo::test::connect(m_db, m_path);
        runSqlScript(m_db, kTableSql);
    }

    // Inserts one row through named parameters and returns how many rows the
    // statement changed.
    std::int64_t insert(int rec, const std::string& name) {
        Transaction transaction(m_db);
        transaction.start();
        Query query(m_db, transaction);
        query.setSql("INSERT INTO ITEMS (REC, NAME) VALUES (:REC, :NAME)");
        query.param("REC").setInt(rec);
        query.param("NAME").setString(name);
        query.execute();
        transaction.commit();
        // rowsAffected is read after commit, so the count from the last execute stays with the
        // query after its transaction ends; the row walking test expects 1 for each insert.
        return query.rowsAffected();
    }

    // Counts in a transaction of its own that is never committed; leaving scope while active rolls
    // it back, as the destructor test below shows, which costs nothing for a read.
    int count() {
        Transaction transaction(m_db);
        transaction.start();
        Query query(m_db, transaction);
        query.setSql("SELECT COUNT(*) AS RECCNT FROM ITEMS");
        query.open();
        return query.field("RECCNT").asInt();
    }

    // Declared before m_db so that, with members destroyed in reverse order, m_db is destroyed
    // first (which disconnects it, as the short-lived file test shows) before m_dir goes.
    TempDir m_dir;
    std::string m_path;
    Database m_db;
};

}  // namespace

// A Database that was disconnected can connect again without arguments, using the name and
// parameters it already holds.
TEST_F(EmbeddedDatabase, ConnectsAndDisconnects) {
    EXPECT_TRUE(m_db.connected());
    m_db.connect();  // already connected: nothing happens
    EXPECT_TRUE(m_db.connected());
    m_db.disconnect();
    EXPECT_FALSE(m_db.connected());
    m_db.connect();
    EXPECT_TRUE(m_db.connected());
}

TEST_F(EmbeddedDatabase, CommitKeepsAndRollbackDropsWork) {
    Transaction transaction(m_db);
    // These three lines are the kind the transaction test lists as IBTransactionDEF: read
    // committed, record versions, no waiting on locks.
    transaction.params() = {"read_committed", "rec_version", "nowait"};
    transaction.start();
    EXPECT_TRUE(transaction.active());
    Query query(m_db, transaction);
    query.setSql("INSERT INTO ITEMS (REC) VALUES (:REC)");
    query.param("REC").setInt(1);
    query.execute();
    // rollback ends the transaction, so the same Transaction object and the prepared query can be
    // used again after start() below without a new setSql.
    transaction.rollback();
    EXPECT_FALSE(transaction.active());
    EXPECT_EQ(count(), 0);

    // Same Transaction restarted and the same prepared INSERT run again with a new REC; only this
    // row is kept, so count() sees exactly 1.
    transaction.start();
    query.param("REC").setInt(2);
    query.execute();
    transaction.commit();
    EXPECT_EQ(count(), 1);
}

TEST_F(EmbeddedDatabase, UnfinishedWorkIsRolledBackByDestructorAndDisconnect) {
    {
        Transaction transaction(m_db);
        transaction.start();
        Query query(m_db, transaction);
        query.setSql("INSERT INTO ITEMS (REC) VALUES (1)");
        query.execute();
    }  // destroyed while active
    // REC 1 was never committed, so the count in a new transaction finds no row.
    EXPECT_EQ(count(), 0);

    Transaction transaction(m_db);
    transaction.start();
    Query query(m_db, transaction);
    query.setSql("INSERT INTO ITEMS (REC) VALUES (2)");
    query.execute();
    query.setSql("SELECT REC FROM ITEMS");
    query.open();  // an open cursor must not keep the database from closing
    // disconnect() ends the active transaction and closes its cursor itself; the insert of REC 2
    // is gone once the database connects again.
    m_db.disconnect();
    EXPECT_FALSE(transaction.active());
    EXPECT_FALSE(query.isOpen());
    m_db.connect();
    EXPECT_EQ(count(), 0);
}

TEST_F(EmbeddedDatabase, TransactionKindsFromParameterLines) {
    // The engine's own view of the transaction: isolation 0 consistency,
    // 1 concurrency, 2 read committed with record versions; lock timeout
    // -1 wait, 0 no wait.
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        // Expected MON$ values in the engine's codes listed above: for example {"concurrency",
        // "nowait"} gives isolation 1 and lock timeout 0, and with no read line it is read-write,
        // so readOnly is 0.
        int isolation, readOnly, lockTimeout;
    } cases[] = {
        {"IBTransactionDEF / DAT", {"read_committed", "rec_version", "nowait"}, 2, 0, 0},
        {"IBTransactionDATSS", {"concurrency", "nowait"}, 1, 0, 0},
        {"IBTransactionDATStable", {"write", "consistency"}, 0, 0, -1},
        {"with the isc_tpb_ prefix",
         {"isc_tpb_read", "isc_tpb_wait", "isc_tpb_concurrency"},
         1,
         1,
         -1},
    };
    // Each case starts its own transaction, reads the engine's record of the current transaction
    // from MON$TRANSACTIONS, and commits before the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Transaction transaction(m_db);
        transaction.params() = c.lines;
        transaction.start();
        Query query(m_db, transaction);
        query.setSql(
            "SELECT MON$ISOLATION_MODE AS ISOLATION, MON$READ_ONLY AS READONLY,\n"
            "MON$LOCK_TIMEOUT AS LOCKTIMEOUT FROM MON$TRANSACTIONS\n"
            "WHERE MON$TRANSACTION_ID = CURRENT_TRANSACTION");
        query.open();
        ASSERT_FALSE(query.eof());
        EXPECT_EQ(query.field("ISOLATION").asInt(), c.isolation);
        EXPECT_EQ(query.field("READONLY").asInt(), c.readOnly);
        EXPECT_EQ(query.field("LOCKTIMEOUT").asInt(), c.lockTimeout);
        query.close();
        transaction.commit();
    }
    // start() refuses a line it does not know with std::invalid_argument and leaves the
    // transaction inactive, even though the first line is valid.
    Transaction wrong(m_db);
    wrong.params() = {"read_committed", "autocommit_please"};
    EXPECT_THROW(wrong.start(), std::invalid_argument);
    EXPECT_FALSE(wrong.active());
}

// Committing closes any cursor the query still has open, so the query reads as closed and at its
// end; the statement stays prepared and opens again in the next transaction of the same
// Transaction object.
TEST_F(EmbeddedDatabase, CommitClosesCursorsThatAreStillOpen) {
    insert(1, "a");
    insert(2, "b");
    Transaction transaction(m_db);
    transaction.start();
    Query query(m_db, transaction);
    query.setSql("SELECT REC FROM ITEMS ORDER BY REC");
    query.open();
    transaction.commit();
    EXPECT_FALSE(query.isOpen());
    EXPECT_TRUE(query.eof());
    transaction.start();
    query.open();  // the prepared statement serves the next transaction
    EXPECT_EQ(query.field("REC").asInt(), 1);
}

TEST_F(EmbeddedDatabase, WalksRowsAndReopensWithNewParameters) {
    // Five rows, each inserted and committed on its own; each insert must change exactly one row.
    for (int rec = 1; rec <= 5; ++rec) {
        EXPECT_EQ(insert(rec, "row " + std::to_string(rec)), 1);
    }
    Transaction transaction(m_db);
    transaction.start();
    Query query(m_db, transaction);
    query.setSql(
        "SELECT REC, NAME\n"
        "FROM ITEMS\n"
        "WHERE REC >= :FIRST AND REC <= :LAST\n"
        "ORDER BY REC");
    // Both bounds are inclusive, so 2 to 4 gives three of the five rows.
    query.param("FIRST").setInt(2);
    query.param("LAST").setInt(4);
    query.open();
    std::vector<int> seen;
    while (!query.eof()) {
        // Field names match without regard to case: "rec" finds the REC column.
        seen.push_back(query.field("rec").asInt());
        query.next();
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4}));
    query.next();  // past the end: stays at the end
    EXPECT_TRUE(query.eof());
    query.close();

    // New parameter values take effect at the next open of the same prepared statement: 5 to 9
    // finds only REC 5.
    query.param("FIRST").setInt(5);
    query.param("LAST").setInt(9);
    query.open();
    ASSERT_FALSE(query.eof());
    EXPECT_EQ(query.field("NAME").asString(), "row 5");
    query.next();
    EXPECT_TRUE(query.eof());

    // Only FIRST changes and LAST keeps 9; no stored row is at 7 or above, so the reopened cursor
    // is at its end at once.
    query.param("FIRST").setInt(7);
    query.open();  // open() on an open query starts over
    EXPECT_TRUE(query.eof());
    EXPECT_TRUE(query.field("NAME").isNull()) << "no current row reads as NULL";
}

// Writes one row with every type and one with only the key, then reads both back: the first row
// checks each conversion, the second checks that NULL reads as the zero of every kind.
TEST_F(EmbeddedDatabase, ReadsEveryColumnTypeAndItsNull) {
    Transaction transaction(m_db);
    transaction.start();
    Query query(m_db, transaction);
    query.setSql(
        "INSERT INTO ITEMS (REC, SMALL, WHOLE, BIG, MONEY, PRICE, RATE, REAL_NUMBER, DAY_OF, "
        "STAMP,\n"
        "  CODE, NAME, MEMO, PICTURE)\n"
        "VALUES (:REC, :SMALL, :WHOLE, :BIG, :MONEY, :PRICE, :RATE, :REAL, :DAY, :STAMP,\n"
        "  :CODE, :NAME, :MEMO, :PICTURE)");
    query.param("REC").setInt(1);
    query.param("SMALL").setInt(-12);
    query.param("WHOLE").setInt(2147483647);
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so it comes back equal
    // only if the value never passes through a double.
    query.param("BIG").setInt(9007199254740993LL);
    query.param("MONEY").setMoney(-1234567890123);  // -123456789.0123 yen
    query.param("PRICE").setMoney(123456);          // 12.3456 -> stored 12.35
    // RATE takes a double; the read side gets it back both as money rounded to four places and as
    // the double itself.
    query.param("RATE").setDouble(0.206);
    query.param("REAL").setDouble(1.0 / 3.0);
    // 2024-02-29 is a leap day; it is read back below as a date, as text and as a day count.
    query.param("DAY").setDate(year{2024} / 2 / 29);
    // A date sent to a TIMESTAMP column reads back as the same day.
    query.param("STAMP").setDate(year{2019} / 5 / 1);
    // CODE is CHAR(4), so the engine pads AB with blanks that asString must strip.
    query.param("CODE").setString("AB");
    query.param("NAME").setString("髙橋商店");
    query.param("MEMO").setBlob("一行目\n二行目 髙");
    // Binary content that starts with a zero byte; the explicit length of 6 keeps that zero byte
    // from ending the std::string.
    query.param("PICTURE").setBlob(
        std::string("\x00\xFF\x81\x40"
                    "BM",
                    6));
    query.execute();
    // Replacing the SQL prepares a new statement in the same transaction; REC 2 gets no other
    // value, so every other column of that row is NULL.
    query.setSql("INSERT INTO ITEMS (REC) VALUES (2)");  // everything else NULL
    query.execute();
    transaction.commit();

    transaction.start();
    query.setSql("SELECT * FROM ITEMS ORDER BY REC");
    query.open();
    EXPECT_EQ(query.field("SMALL").asInt(), -12);
    EXPECT_EQ(query.field("WHOLE").asInt64(), 2147483647);
    EXPECT_EQ(query.field("BIG").asInt64(), 9007199254740993LL);
    // asMoney is fixed point with four decimal places: -1234567890123 is -123456789.0123, the same
    // digits asString shows on the next line.
    EXPECT_EQ(query.field("MONEY").asMoney(), -1234567890123);
    EXPECT_EQ(query.field("MONEY").asString(), "-123456789.0123");
    EXPECT_EQ(query.field("PRICE").asMoney(), 123500) << "NUMERIC(9,2) rescaled to four places";
    EXPECT_EQ(query.field("RATE").asMoney(), 2060) << "NUMERIC(15,6) 0.206000 rounds to 0.2060";
    EXPECT_DOUBLE_EQ(query.field("RATE").asDouble(), 0.206);
    EXPECT_EQ(query.field("SMALL").asMoney(), -120000) << "an integer counts as whole yen";
    EXPECT_DOUBLE_EQ(query.field("REAL_NUMBER").asDouble(), 1.0 / 3.0);
    EXPECT_EQ(query.field("DAY_OF").asDate(), year{2024} / 2 / 29);
    EXPECT_EQ(query.field("DAY_OF").asString(), "2024/02/29");
    // 2024-01-01 is day 45292 counted from 1899-12-30; 31 days of January and 28 more reach 45351
    // for February 29.
    EXPECT_DOUBLE_EQ(query.field("DAY_OF").asDouble(), 45351.0) << "day count from 1899-12-30";
    EXPECT_EQ(query.field("STAMP").asDate(), year{2019} / 5 / 1);
    EXPECT_EQ(query.field("CODE").asString(), "AB") << "CHAR padding removed";
    EXPECT_EQ(query.field("NAME").asString(), "髙橋商店");
    EXPECT_EQ(query.field("MEMO").asBlob(), "一行目\n二行目 髙");
    EXPECT_EQ(query.field("PICTURE").asBlob(), std::string("\x00\xFF\x81\x40"
                                                           "BM",
                                                           6));
    EXPECT_FALSE(query.field("NAME").isNull());

    // The second row is REC 2, where every column but the key is NULL.
    query.next();
    ASSERT_FALSE(query.eof());
    for (const char* column : {"SMALL", "WHOLE", "BIG", "MONEY", "PRICE", "RATE", "REAL_NUMBER",
                               "DAY_OF", "STAMP", "CODE", "NAME", "MEMO", "PICTURE"}) {
        SCOPED_TRACE(column);
        // Every accessor on a NULL field gives the zero of its kind instead of throwing; the zero
        // date is 1899-12-30, the origin of the day count that asDouble gave above.
        const QueryField field = query.field(column);
        EXPECT_TRUE(field.isNull());
        EXPECT_EQ(field.asInt(), 0);
        EXPECT_EQ(field.asMoney(), 0);
        EXPECT_EQ(field.asDouble(), 0.0);
        EXPECT_EQ(field.asString(), "");
        EXPECT_EQ(field.asBlob(), "");
        EXPECT_EQ(field.asDate(), year{1899} / 12 / 30) << "the zero date";
    }
}

// A parameter can be set back to NULL after a value, and a parameter never set binds as NULL.
TEST_F(EmbeddedDatabase, BindsNullAndKeepsUnsetParametersNull) {
    Transaction transaction(m_db);
    transaction.start();
    Query query(m_db, transaction);
    query.setSql("INSERT INTO ITEMS (REC, NAME, MONEY, DAY_OF) VALUES (:REC, :NAME, :MONEY, :DAY)");
    query.param("REC").setInt(1);
    query.param("NAME").setString("x");
    // setNull after setString wins: the last call decides what is bound.
    query.param("NAME").setNull();
    query.param("MONEY").setNull();
    query.execute();  // :DAY never set
    // The SELECT runs in the same uncommitted transaction, so it sees the row just inserted.
    query.setSql("SELECT NAME, MONEY, DAY_OF FROM ITEMS WHERE REC = :REC");
    query.param("REC").setInt(1);
    query.open();
    EXPECT_TRUE(query.field("NAME").isNull());
    EXPECT_TRUE(query.field("MONEY").isNull());
    EXPECT_TRUE(query.field("DAY_OF").isNull());
}

// Each text goes in through insert(), is found again through an equality parameter and must come
// back unchanged; OCTET_LENGTH of the stored value must equal cp932Length of the text.
TEST_F(EmbeddedDatabase, TextCrossesAsCodePage932) {
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"IBM extension kanji (lead byte FB)", "髙﨑"},
        {"markup characters stay as they are", "A&B<C>\"'"},
        {"half-width katakana", "ﾃﾞｰﾀ"},
        {"NEC row 13 and backslash", "①Ⅱ C:\\data"},
        {"empty text", ""},
    };
    // REC numbers run 1 to 5 in case order; the texts all differ, so each SELECT finds only its
    // own row, the empty text included.
    int rec = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        insert(++rec, c.text);
        Transaction transaction(m_db);
        transaction.start();
        Query query(m_db, transaction);
        query.setSql("SELECT NAME, OCTET_LENGTH(NAME) AS BYTES FROM ITEMS WHERE NAME = :NAME");
        query.param("NAME").setString(c.text);
        query.open();
        ASSERT_FALSE(query.eof()) << "the text found itself";
        EXPECT_EQ(query.field("NAME").asString(), c.text);
        EXPECT_EQ(query.field("BYTES").asInt(),
                  static_cast<int>(rendo::platform::cp932Length(c.text)))
            << "stored as code page 932 bytes";
    }
}

// Literal text inside the SQL is converted along with the statement, so the first literal matches
// the stored row 1 and only REC 2 is returned.
TEST_F(EmbeddedDatabase, JapaneseLiteralsInTheStatementTextCompareWithStoredText) {
    insert(1, "空き領域");
    insert(2, "本店");
    Transaction transaction(m_db);
    transaction.start();
    Query query(m_db, transaction);
    query.setSql("SELECT REC FROM ITEMS WHERE NAME<>'空き領域' AND NAME<>'新しい領域'");
    query.open();
    ASSERT_FALSE(query.eof());
    EXPECT_EQ(query.field("REC").asInt(), 2);
}

// Text is checked where it crosses into the engine: a parameter with no code page 932 form fails
// at execute() with EncodingError, and the failure leaves the transaction active for the next
// statement.
TEST_F(EmbeddedDatabase, RefusesTextThatIsNotCodePage932WithoutCrashing) {
    Transaction transaction(m_db);
    transaction.start();
    Query query(m_db, transaction);
    query.setSql("INSERT INTO ITEMS (REC, NAME) VALUES (1, :NAME)");
    query.param("NAME").setString("絵文字😀");
    EXPECT_THROW(query.execute(), rendo::platform::EncodingError);
    EXPECT_TRUE(transaction.active());

    // Bytes that the database holds but that are not code page 932 (written
    // by another program as binary) are an error when read as text.
    query.setSql(
        "INSERT INTO ITEMS (REC, NAME) VALUES (2, CAST(x'82FF' AS VARCHAR(2) CHARACTER SET "
        "OCTETS))");
    query.execute();
    // Only REC 2 exists, since the first insert failed; RAW reads the same column as bytes, NAME
    // reads it as text.
    query.setSql("SELECT CAST(NAME AS VARCHAR(40) CHARACTER SET OCTETS) AS RAW, NAME FROM ITEMS");
    query.open();
    EXPECT_EQ(query.field("RAW").asString(), "\x82\xFF") << "binary columns come as bytes";
    EXPECT_THROW(query.field("NAME").asString(), rendo::platform::EncodingError);
}

TEST_F(EmbeddedDatabase, ExecutesProceduresAndReportsAffectedRows) {
    // The script switches the terminator with SET TERM, so the procedure body, with its inner
    // semicolons, ends at ^.
    runSqlScript(m_db,
                 "SET TERM ^ ;\n"
                 "CREATE PROCEDURE DOUBLE_IT (X INTEGER) RETURNS (Y INTEGER, NOTE VARCHAR(20))\n"
                 "AS BEGIN Y = :X * 2; NOTE = '倍'; END^\n"
                 "SET TERM ; ^\n");
    for (int rec = 1; rec <= 3; ++rec) {
        insert(rec, "x");
    }
    Transaction transaction(m_db);
    transaction.start();
    Query query(m_db, transaction);
    query.setSql("EXECUTE PROCEDURE DOUBLE_IT(:X)");
    query.param("X").setInt(21);
    // EXECUTE PROCEDURE is run with execute(), not open(), and its output values are then read
    // through field() like a row: 21 doubled gives 42.
    query.execute();
    EXPECT_EQ(query.field("Y").asInt(), 42);
    EXPECT_EQ(query.field("NOTE").asString(), "倍");

    // Rows 1 to 3 exist; REC >= 2 matches two of them, which rowsAffected reports.
    query.setSql("UPDATE ITEMS SET NAME = :NAME WHERE REC >= :REC");
    query.param("NAME").setString("y");
    query.param("REC").setInt(2);
    query.execute();
    EXPECT_EQ(query.rowsAffected(), 2);
}

// Parameter and field lookups ignore case but need the whole name: an unknown name throws
// std::invalid_argument, and a column renamed by AS is found only by its alias.
TEST_F(EmbeddedDatabase, NamesItDoesNotKnowAreUsageErrors) {
    Transaction transaction(m_db);
    transaction.start();
    Query query(m_db, transaction);
    query.setSql("SELECT REC AS NUMBER FROM ITEMS WHERE REC = :REC");
    EXPECT_TRUE(query.hasParam("rec"));
    EXPECT_THROW(query.param("RECNO"), std::invalid_argument);
    query.param("REC").setInt(1);
    query.open();
    EXPECT_TRUE(query.hasField("number")) << "found by alias";
    EXPECT_FALSE(query.hasField("REC"));
    EXPECT_THROW(query.field("REC"), std::invalid_argument);

    // A Transaction that was never started cannot run a query; open() throws std::logic_error
    // instead of starting one.
    Transaction idle(m_db);
    Query unstarted(m_db, idle);
    unstarted.setSql("SELECT REC FROM ITEMS");
    EXPECT_THROW(unstarted.open(), std::logic_error) << "the caller starts the transaction";
}

TEST(EmbeddedDatabaseFile, ObjectsOutlivingTheirDatabaseOrTransactionFailCleanly) {
    TempDir dir;
    const std::string path = dir.file("short-lived.fdb");
    const auto account = rendo::test::databaseAccount();
    Database::createDatabase(path, account.user, account.password);
    // Database and Transaction are held in unique_ptrs so the test can destroy them while the
    // query still refers to them.
    auto db = std::make_unique<Database>();
    rendo::test::connect(*db, path);
    auto transaction = std::make_unique<Transaction>(*db);
    transaction->start();
    Query query(*db, *transaction);
    query.setSql("SELECT 1 AS ONE FROM RDB$DATABASE");
    query.open();
    // Destroying the active transaction rolls it back and closes the query's cursor; opening again
    // throws std::logic_error because the query's transaction is gone.
    transaction.reset();  // rolled back; the cursor went with it
    EXPECT_FALSE(query.isOpen());
    EXPECT_THROW(query.open(), std::logic_error);

    Transaction second(*db);
    second.start();
    // setTransaction binds the query to another transaction, after which it opens normally.
    query.setTransaction(second);
    query.open();
    EXPECT_EQ(query.field("ONE").asInt(), 1);
    // Destroying the Database disconnects it: the transaction it served ends, and both the query
    // and the transaction then refuse use with std::logic_error.
    db.reset();  // disconnected under the query and the transaction
    EXPECT_FALSE(second.active());
    EXPECT_THROW(query.open(), std::logic_error);
    EXPECT_THROW(second.start(), std::logic_error);
}

// Engine failures arrive as FbError carrying the engine status, the SQL code and the message text.
TEST_F(EmbeddedDatabase, EngineErrorsCarryStatusAndSqlCode) {
    Transaction transaction(m_db);
    transaction.start();
    Query query(m_db, transaction);
    query.setSql("SELECT * FROM NO_SUCH_TABLE");
    try {
        query.open();
        FAIL() << "an unknown table must fail";
    } catch (const FbError& e) {
        EXPECT_EQ(e.status(), 335544569) << "dynamic SQL error";
        EXPECT_EQ(e.sqlCode(), -204);
        EXPECT_NE(e.text().find("NO_SUCH_TABLE"), std::string::npos) << e.text();
    }
    EXPECT_TRUE(transaction.active()) << "a failed statement leaves the transaction alone";

    // insert() commits REC 1 in its own transaction, so inserting REC 1 again here breaks the
    // primary key.
    insert(1, "x");
    query.setSql("INSERT INTO ITEMS (REC) VALUES (:REC)");
    query.param("REC").setInt(1);
    try {
        query.execute();
        FAIL() << "a duplicate key must fail";
    } catch (const FbError& e) {
        EXPECT_EQ(e.status(), 335544665) << "unique key violation";
        EXPECT_EQ(e.sqlCode(), -803);
    }
}

// Connecting to a file in a folder that does not exist throws FbError and leaves the Database
// unconnected; forceClose() on it still returns true.
TEST(EmbeddedDatabaseFile, MissingFileIsAnInputOutputError) {
    TempDir dir;
    Database db;
    try {
        rendo::test::connect(db, dir.file("absent/hmacc.fdb"));
        FAIL() << "a missing file must fail";
    } catch (const FbError& e) {
        EXPECT_EQ(e.status(), 335544344) << e.text();
        EXPECT_EQ(e.sqlCode(), -902);
    }
    EXPECT_FALSE(db.connected());
    EXPECT_TRUE(db.forceClose());
}

// An unknown connection parameter line throws std::invalid_argument whose message names the key
// but not the value after '='.
TEST(EmbeddedDatabaseFile, UnknownParameterLineIsRefusedWithoutShowingItsValue) {
    TempDir dir;
    Database db;
    db.setName(dir.file("x.fdb"));
    db.params() = {"user_name=A", "secret_word=hunter2"};
    try {
        db.connect();
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("secret_word"), std::string::npos);
        EXPECT_EQ(std::string(e.what()).find("hunter2"), std::string::npos);
    }
}

// createDatabase gives the new database the SJIS_0208 default character set; dropDatabase
// disconnects and deletes the file.
TEST(EmbeddedDatabaseFile, CreatesAndDropsADatabaseWithTheJapaneseCharacterSet) {
    TempDir dir;
    const std::string path = dir.file("created.fdb");
    const auto account = rendo::test::databaseAccount();
    Database::createDatabase(path, account.user, account.password);
    Database db;
    rendo::test::connect(db, path);
    Transaction transaction(db);
    transaction.start();
    Query query(db, transaction);
    query.setSql("SELECT TRIM(RDB$CHARACTER_SET_NAME) AS CHARSET FROM RDB$DATABASE");
    query.open();
    EXPECT_EQ(query.field("CHARSET").asString(), "SJIS_0208");
    transaction.commit();
    db.dropDatabase();
    EXPECT_FALSE(db.connected());
    EXPECT_FALSE(rendo::platform::fileExists(path));
}
