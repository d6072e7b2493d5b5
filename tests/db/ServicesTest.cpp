// The service manager of the embedded engine: validation, backup and restore,
// attached databases.

#include <gtest/gtest.h>

#include "db/Database.h"
#include "db/FbError.h"
#include "db/Query.h"
#include "db/Services.h"
#include "db/SqlScript.h"
#include "db/Transaction.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "tests/support/FirebirdFixtures.h"
#include "tests/support/TempDir.h"

using namespace rendo::db;
using rendo::test::TempDir;

namespace {

// Each test starts from a new dataset database in its own temporary folder, holding the three
// KS_SISAN rows REC 1 to 3 that the restore tests read back.
class EmbeddedServices : public ::testing::Test {
protected:
    void SetUp() override {
        m_path = m_dir.file("hmacc.fdb");
        rendo::test::createDatasetDatabase(m_path);
        Database db;
        rendo::test::connect(db, m_path);
        Transaction transaction(db);
        transaction.start();
        Query query(db, transaction);
        // One prepared insert is reused for all three rows, which are committed together at the
        // end.
        query.setSql(
            "INSERT INTO KS_SISAN (REC, MEISYOU, SYUTOKIN) VALUES (:REC, :MEISYOU, :SYUTOKIN)");
        for (int rec = 1; rec <= 3; ++rec) {
            query.param("REC").setInt(rec);
            query.param("MEISYOU").setString("髙機械" + std::to_string(rec));
            // For rec 3 this is 3 * 1000000 = 3000000, which still fits an int, and the 10000LL
            // factor carries the product into long long: 30000000000, the value read back after
            // the restore.
            query.param("SYUTOKIN").setMoney(rec * 1000000 * 10000LL);
            query.execute();
        }
        transaction.commit();
    }

    // A new Services object is built on each call, logged in with the test database account.
    Services services() const {
        const auto account = rendo::test::databaseAccount();
        return Services("", account.user, account.password);
    }

    TempDir m_dir;
    std::string m_path;
};

}  // namespace

TEST_F(EmbeddedServices, ValidationOfAHealthyDatabasePrintsNothing) {
    std::vector<std::string> lines;
    services().validate(m_path, [&](const std::string& line) { lines.push_back(line); });
    // gtest streams the message only when the check fails, so front() is reached only when lines
    // holds at least one line.
    EXPECT_TRUE(lines.empty()) << lines.front();
}

TEST_F(EmbeddedServices, ValidationOfAMissingFileRaisesTheInputOutputError) {
    try {
        services().validate(m_dir.file("absent.fdb"), nullptr);
        // This is reached only if validate returns instead of throwing.
        FAIL();
    } catch (const FbError& e) {
        // This is the status expected for a file that does not exist, the input/output error of
        // the test name; text() explains a mismatch.
        EXPECT_EQ(e.status(), 335544344) << e.text();
    }
}

TEST_F(EmbeddedServices, BackupAndRestoreKeepTheData) {
    const std::string backup = m_dir.file("hmacc.fbk");
    std::vector<std::string> backupLines;
    // The options are empty; the callback collects each output line, so the test can require some
    // verbose output.
    services().backup(m_path, backup, {},
                      [&](const std::string& line) { backupLines.push_back(line); });
    EXPECT_TRUE(rendo::platform::fileExists(backup));
    EXPECT_FALSE(backupLines.empty()) << "verbose output";

    const std::string restored = m_dir.file("restored.fdb");
    Services::RestoreOptions options;
    options.replace = false;  // a new database
    std::vector<std::string> restoreLines;
    services().restore(backup, restored, options,
                       [&](const std::string& line) { restoreLines.push_back(line); });
    EXPECT_FALSE(restoreLines.empty());

    Database db;
    rendo::test::connect(db, restored);
    Transaction transaction(db);
    transaction.start();
    Query query(db, transaction);
    query.setSql("SELECT MEISYOU, SYUTOKIN FROM KS_SISAN WHERE REC = 3");
    query.open();
    ASSERT_FALSE(query.eof());
    // The rows survive the round trip, including the non-ASCII name and the scaled money value.
    EXPECT_EQ(query.field("MEISYOU").asString(), "髙機械3");
    EXPECT_EQ(query.field("SYUTOKIN").asMoney(), 3000000 * 10000LL);
    query.setSql("SELECT MON$PAGE_SIZE AS PAGESIZE FROM MON$DATABASE");
    query.open();
    // The restored database is expected to have a page size of 16384.
    EXPECT_EQ(query.field("PAGESIZE").asInt(), 16384);
}

// While an attachment is open on the target, a replacing restore must fail; once it is
// disconnected, the same call must succeed.
TEST_F(EmbeddedServices, RestoreOverAnAttachedDatabaseFails) {
    const std::string backup = m_dir.file("hmacc.fbk");
    services().backup(m_path, backup, {}, nullptr);
    Database db;
    // This attachment stays open until the disconnect below.
    rendo::test::connect(db, m_path);
    Services::RestoreOptions options;
    options.replace = true;
    try {
        services().restore(backup, m_path, options, nullptr);
        FAIL() << "a database in use must not be replaced";
    } catch (const FbError& e) {
        EXPECT_EQ(e.status(), 336330985) << e.text();  // the database is in use
    }
    db.disconnect();
    // Same backup and options as before: with no attachment left, this call must not throw.
    services().restore(backup, m_path, options, nullptr);  // free again: replaced
}

TEST_F(EmbeddedServices, ARestoreThatDoesNotReachTheEndOfItsBackupFails) {
    const std::string backup = m_dir.file("hmacc.fbk");
    services().backup(m_path, backup, {}, nullptr);
    // value_or("") leaves an empty string if the backup cannot be read.
    const std::string whole = rendo::platform::readFileBytes(backup).value_or("");
    // The first half of the backup's bytes, so a restore from it cannot reach the end.
    const std::string half = m_dir.write("half.fbk", whole.substr(0, whole.size() / 2));
    // 4096 bytes of 'x', which is no backup at all.
    const std::string notBackup = m_dir.write("text.fbk", std::string(4096, 'x'));
    for (const std::string& file : {half, notBackup}) {
        SCOPED_TRACE(file);
        Services::RestoreOptions options;
        options.replace = true;
        // Each of the two files must make the restore throw; which error it throws is not checked.
        EXPECT_ANY_THROW(services().restore(file, m_dir.file("restored.fdb"), options, nullptr));
    }
}

TEST_F(EmbeddedServices, DeactivatedIndexesStayInactiveAfterRestore) {
    const std::string backup = m_dir.file("hmacc.fbk");
    services().backup(m_path, backup, {}, nullptr);
    Services::RestoreOptions options;
    options.deactivateIndexes = true;
    // The restore writes over the dataset's own path, and the check below opens that file afresh.
    services().restore(backup, m_path, options, nullptr);
    Database db;
    rendo::test::connect(db, m_path);
    Transaction transaction(db);
    transaction.start();
    Query query(db, transaction);
    // Counts the KS_SISAN indexes marked inactive in the system table; at least one must be.
    query.setSql(
        "SELECT COUNT(*) AS INACTIVE FROM RDB$INDICES\n"
        "WHERE RDB$RELATION_NAME = 'KS_SISAN' AND RDB$INDEX_INACTIVE = 1");
    query.open();
    EXPECT_GT(query.field("INACTIVE").asInt(), 0);
}

TEST_F(EmbeddedServices, AttachedDatabasesListsThisProcesssAttachments) {
    // Before the test attaches, nothing is listed; after one connect, exactly one name must be
    // listed, equal to the path given to connect.
    EXPECT_TRUE(services().attachedDatabases().empty());
    Database db;
    rendo::test::connect(db, m_path);
    const auto names = services().attachedDatabases();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], m_path);
}
