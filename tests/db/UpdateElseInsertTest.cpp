// Writing a row by its key while another workstation writes the same key:
// two connections to one database, as two programs of an office would be.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "db/Database.h"
#include "db/FbError.h"
#include "db/InsertUnlessAdded.h"
#include "db/Query.h"
#include "db/SqlScript.h"
#include "db/Transaction.h"
#include "db/UpdateElseInsert.h"
#include "tests/support/FirebirdFixtures.h"
#include "tests/support/TempDir.h"

using namespace rendo::db;

namespace {

constexpr const char* kUpdate = "UPDATE SETTINGS SET VAL=:VAL WHERE KEYNAME=:KEYNAME";
constexpr const char* kInsert = "INSERT INTO SETTINGS (KEYNAME, VAL) VALUES (:KEYNAME, :VAL)";

class UpdateElseInsert : public ::testing::Test {
protected:
    void SetUp() override {
        m_path = m_dir.file("race.fdb");
        const auto account = rendo::test::databaseAccount();
        Database::createDatabase(m_path, account.user, account.password);
        rendo::test::connect(m_first, m_path);
        rendo::test::connect(m_second, m_path);
        runSqlScript(m_first,
                     "CREATE TABLE SETTINGS (KEYNAME VARCHAR(20) NOT NULL PRIMARY KEY, "
                     "VAL VARCHAR(20))");
    }

    // The data module's transactions: read committed, no waiting for locks.
    static void startLikeTheDataModule(Transaction& transaction) {
        transaction.params() = {"read_committed", "rec_version", "nowait"};
        transaction.start();
    }

    // Writes key = value on one connection in a transaction of its own;
    // true when the row was inserted.
    static bool write(Database& database, const std::string& key, const std::string& value,
                      int attempts = 12) {
        Transaction transaction(database);
        startLikeTheDataModule(transaction);
        Query query(database, transaction);
        const bool inserted = updateElseInsert(
            query, kUpdate, kInsert,
            [&](Query& q) {
                q.param("KEYNAME").setString(key);
                q.param("VAL").setString(value);
            },
            attempts);
        transaction.commit();
        return inserted;
    }

    // The other program's insert, its transaction still open.
    void addWithoutCommitting(Transaction& other, const std::string& key,
                              const std::string& value) {
        startLikeTheDataModule(other);
        Query added(m_first, other);
        added.setSql(kInsert);
        added.param("KEYNAME").setString(key);
        added.param("VAL").setString(value);
        added.execute();
    }

    std::string rows() {
        Transaction transaction(m_first);
        startLikeTheDataModule(transaction);
        Query query(m_first, transaction);
        query.setSql("SELECT KEYNAME, VAL FROM SETTINGS ORDER BY KEYNAME");
        std::string text;
        for (query.open(); !query.eof(); query.next()) {
            text += query.field("KEYNAME").asString() + "=" + query.field("VAL").asString() + ";";
        }
        return text;
    }

    rendo::test::TempDir m_dir;
    std::string m_path;
    Database m_first;
    Database m_second;
};

}  // namespace

TEST_F(UpdateElseInsert, InsertsAMissingRowAndUpdatesAnExistingOne) {
    EXPECT_TRUE(write(m_first, "COLOUR", "red"));
    EXPECT_FALSE(write(m_second, "COLOUR", "blue"));
    EXPECT_TRUE(write(m_second, "SIZE", "10"));
    EXPECT_EQ(rows(), "COLOUR=blue;SIZE=10;");
}

// The other program has added the same key and not yet committed: counting
// first saw no row and the insert met the key ("violation of PRIMARY or
// UNIQUE KEY"). The write now waits for the other transaction and ends as an
// update of its row, whichever came first.
TEST_F(UpdateElseInsert, AKeyAddedAtTheSameMomentByAnotherConnectionEndsAsAnUpdate) {
    Transaction other(m_first);
    addWithoutCommitting(other, "COLOUR", "red");

    auto racing = std::async(std::launch::async, [&] { return write(m_second, "COLOUR", "blue"); });
    // Long enough for the first attempts to meet the uncommitted key, short
    // against the attempts' waits (about a third of a second in all).
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    other.commit();
    EXPECT_FALSE(racing.get()) << "the row the other connection added is updated";
    EXPECT_EQ(rows(), "COLOUR=blue;");
}

TEST_F(UpdateElseInsert, AConflictThatOutlastsTheAttemptsIsTheEnginesError) {
    Transaction other(m_first);
    addWithoutCommitting(other, "COLOUR", "red");
    try {
        write(m_second, "COLOUR", "blue", 2);
        ADD_FAILURE() << "the conflict was not reported";
    } catch (const FbError& error) {
        EXPECT_TRUE(error.isWriteConflict()) << error.what();
    }
    other.rollback();
    EXPECT_EQ(rows(), "");
}

// A setting made on first read: two programs reading it for the first time at
// once both make it with the same default. The second one's insert meets the
// first one's uncommitted key; before, that failed the read ("lock conflict"),
// now the reader goes on, and its transaction with it.
TEST_F(UpdateElseInsert, AFirstReadThatMeetsTheSameRowBeingMadeGoesOn) {
    const auto insert = [](Database& database, const std::string& key) {
        Transaction transaction(database);
        startLikeTheDataModule(transaction);
        Query query(database, transaction);
        const bool added = insertUnlessAdded(query, kInsert, [&](Query& q) {
            q.param("KEYNAME").setString(key);
            q.param("VAL").setString("default");
        });
        query.setSql("SELECT COUNT(*) AS N FROM SETTINGS");
        query.open();  // the transaction is still usable
        transaction.commit();
        return added;
    };
    EXPECT_TRUE(insert(m_second, "SIZE"));

    Transaction other(m_first);
    addWithoutCommitting(other, "COLOUR", "default");
    EXPECT_FALSE(insert(m_second, "COLOUR"));
    other.commit();
    EXPECT_EQ(rows(), "COLOUR=default;SIZE=default;");

    // Anything but a conflict is still the caller's error.
    Transaction transaction(m_second);
    startLikeTheDataModule(transaction);
    Query query(m_second, transaction);
    EXPECT_THROW(insertUnlessAdded(query, "INSERT INTO SETTINGS (VAL) VALUES (:VAL)",
                                   [](Query& q) { q.param("VAL").setString("x"); }),
                 FbError);
}
