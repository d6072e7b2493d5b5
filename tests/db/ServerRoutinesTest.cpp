// The system database's server routines run by the embedded engine (the UDR
// module loaded in this process from the private Firebird root).

#include <gtest/gtest.h>

#include "db/Database.h"
#include "tests/db/ServerRoutineCases.h"
#include "tests/support/FirebirdFixtures.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace {

// Each test gets a new system database file in its own temporary folder, created and attached as
// m_system in SetUp; tests that need more attachments open them by the same path.
class EmbeddedServerRoutines : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = m_dir.file("hmaccdef.fdb");
        rendo::test::createSystemDatabase(path);
        rendo::test::connect(m_system, path);
    }

    rendo::test::TempDir m_dir;
    rendo::db::Database m_system;
};

}  // namespace

TEST_F(EmbeddedServerRoutines, LogonAnswersByCodePasswordAndExistingLogon) {
    rendo::test::expectLogonResults(m_system);
}

TEST_F(EmbeddedServerRoutines, ALogonLeftByACrashIsTakenOver) {
    // This is the file SetUp attached, so each call of the lambda opens one more attachment to the
    // system database, standing for another computer.
    const std::string path = m_dir.file("hmaccdef.fdb");
    rendo::test::expectDeadLogonTakenOver(
        m_system, [&](rendo::db::Database& db) { rendo::test::connect(db, path); });
}

TEST_F(EmbeddedServerRoutines, RepeatedWrongPasswordsMustWait) {
    rendo::test::expectRepeatedFailuresSlowed(m_system);
}

TEST_F(EmbeddedServerRoutines, FileRoutinesActOnlyInsideTheDataFolders) {
    const std::string data = m_dir.file("data");
    const std::string outside = m_dir.file("outside");
    rendo::test::makeFileTree(data, outside);
    // The routines run in this process: their data folders come from its environment.
    rendo::test::ScopedEnv roots("RENDO_DATA_ROOTS", data);
    // m_system logs on first, because the file routines answer only an attachment that holds a
    // logon record.
    rendo::test::logOnForFileRoutines(m_system);
    rendo::test::expectFileRoutinesConfined(m_system, data, outside);
}

TEST_F(EmbeddedServerRoutines, FileRoutinesAnswerOnlyAnAttachmentThatLoggedOn) {
    const std::string data = m_dir.file("data");
    rendo::test::ScopedEnv roots("RENDO_DATA_ROOTS", data);
    const std::string path = m_dir.file("hmaccdef.fdb");
    // No logon is made here, because the helper checks the routines before, during and after a
    // logon of its own.
    rendo::test::expectFileRoutinesAnswerOnlyALogon(
        m_system, [&](rendo::db::Database& db) { rendo::test::connect(db, path); }, data);
}

TEST_F(EmbeddedServerRoutines, ADatabaseInUseIsNeitherDeletedNorCopied) {
    const std::string data = m_dir.file("data");
    rendo::test::ScopedEnv roots("RENDO_DATA_ROOTS", data);
    rendo::test::makeFileTree(data, m_dir.file("outside"));
    rendo::test::logOnForFileRoutines(m_system);
    // The embedded engine reaches a database by its plain path, so the connection name is the path
    // unchanged.
    rendo::test::expectAttachedDatabaseKept(m_system, data,
                                            [](const std::string& path) { return path; });
}

TEST_F(EmbeddedServerRoutines, WithoutConfiguredDataFoldersEveryPathIsRefused) {
    const std::string data = m_dir.file("data");
    rendo::test::makeFileTree(data, m_dir.file("outside"));
    rendo::test::ScopedEnv roots("RENDO_DATA_ROOTS", "");
    rendo::test::logOnForFileRoutines(m_system);
    // makeFileTree has made these files and m_system holds a logon, so a 0 from both calls means a
    // refusal, not a missing file.
    EXPECT_EQ(rendo::test::fileOperation(m_system, "FEXIST", data + "/0001/hmacc.fdb"), 0);
    EXPECT_EQ(rendo::test::fileOperation(m_system, "DEXIST", data), 0);
}
