// File operations locally and through the server procedures (run here by the
// embedded engine, which loads the server routines in this process), and the
// database services: attached databases, validation, backup and restore.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "data/TDM.h"
#include "data/TDataListKey.h"
#include "db/Database.h"
#include "platform/AtomicFile.h"
#include "platform/FrameworkSettings.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"
#include "tests/data/DataModuleFixture.h"

using namespace rendo;
using platform::frameworkSettings;
using platform::joinPath;
using rendo::test::querySql;
using rendo::test::runSql;
namespace fs = std::filesystem;

namespace {

class FileOperations : public test::DataModuleTest {
protected:
    // RENDO_DATA_ROOTS is set to the system data folder for the fixture's lifetime, and the tests
    // expect the server routines to accept paths under it.
    FileOperations() : m_roots("RENDO_DATA_ROOTS", frameworkSettings().Sys.SysDataDir) {}

    // Builds a path under the system data folder, the root handed to the server routines.
    std::string data(const std::string& name) const {
        return joinPath(frameworkSettings().Sys.SysDataDir, name);
    }

    // The server routines take their data folders from this process's environment.
    test::ScopedEnv m_roots;
};

// Runs the same ordered steps twice, once with mode 0 and once with mode 1. Each step's boolean
// must match, and where an after-check is given it must hold on the disk afterwards.
TEST_F(FileOperations, LocallyAndOnTheServerEachOperationDoesTheSameWork) {
    logOn();
    struct Step {
        const char* why;
        std::function<bool(TDM&, int)> run;
        bool expected;
        std::function<bool()> after;
    };
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode == 0 ? "local" : "through the server procedures");
        // Each mode gets its own folder, ops0 or ops1, so the a.txt left by the first pass cannot
        // change the second pass's results.
        const std::string base = data("ops" + std::to_string(mode));
        const std::string file = joinPath(base, "a.txt");
        const std::string copy = joinPath(base, "b.txt");
        const std::string moved = joinPath(base, "deep/c.txt");
        // Order matters here. The folders must exist before a.txt is written. b.txt is moved into
        // deep, so the first removal of deep fails while c.txt is in it. deep can only go once
        // c.txt has been deleted.
        const Step steps[] = {
            {"make a folder with its parents",
             [&](TDM& dm, int m) { return dm.OpMkDir(joinPath(base, "deep"), m); }, true,
             [&] { return fs::is_directory(joinPath(base, "deep")); }},
            {"a file exists",
             [&](TDM& dm, int m) {
                 // Written with the platform routine rather than through the module, so only the
                 // existence check is under test.
                 platform::writeFileAtomically(file, "abc");
                 return dm.OpFileExists(file, m);
             },
             true, nullptr},
            {"a folder is no file", [&](TDM& dm, int m) { return dm.OpFileExists(base, m); }, false,
             nullptr},
            {"a folder exists", [&](TDM& dm, int m) { return dm.OpDirExists(base, m); }, true,
             nullptr},
            {"copy", [&](TDM& dm, int m) { return dm.OpFileCopy(file, copy, m); }, true,
             [&] { return platform::readFileBytes(copy) == "abc" && fs::exists(file); }},
            {"copy of a missing file",
             [&](TDM& dm, int m) { return dm.OpFileCopy(joinPath(base, "none"), copy, m); }, false,
             nullptr},
            {"move", [&](TDM& dm, int m) { return dm.OpFileMove(copy, moved, m); }, true,
             [&] { return fs::exists(moved) && !fs::exists(copy); }},
            {"a folder with content stays",
             [&](TDM& dm, int m) { return dm.OpRmDir(joinPath(base, "deep"), m); }, false, nullptr},
            {"delete", [&](TDM& dm, int m) { return dm.OpFileDelete(moved, m); }, true,
             [&] { return !fs::exists(moved); }},
            {"delete of a missing file", [&](TDM& dm, int m) { return dm.OpFileDelete(moved, m); },
             false, nullptr},
            {"an empty folder goes",
             [&](TDM& dm, int m) { return dm.OpRmDir(joinPath(base, "deep"), m); }, true,
             [&] { return !fs::exists(joinPath(base, "deep")); }},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.why);
            EXPECT_EQ(step.run(*m_dm, mode), step.expected);
            if (step.after) {
                EXPECT_TRUE(step.after());
            }
        }
    }
    // Neither mode may show a message, not even for the steps that are expected to fail.
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(m_dm->IBDatabaseDEF().connected()) << "the logon's attachment is kept";
}

// Mode 3 is neither 0 nor 1. Every operation must return false or an empty path and leave the disk
// unchanged, and no logon is made first.
TEST_F(FileOperations, AnotherModeDoesNothing) {
    const std::string file = m_dir.write("data/x.txt", "x");
    EXPECT_FALSE(m_dm->OpFileExists(file, 3));
    EXPECT_FALSE(m_dm->OpDirExists(m_dir.path(), 3));
    EXPECT_FALSE(m_dm->OpMkDir(m_dir.file("new"), 3));
    EXPECT_FALSE(m_dm->OpRmDir(m_dir.file("data"), 3));
    EXPECT_FALSE(m_dm->OpFileDelete(file, 3));
    EXPECT_FALSE(m_dm->OpFileCopy(file, file + "2", 3));
    EXPECT_FALSE(m_dm->OpFileMove(file, file + "2", 3));
    EXPECT_EQ(m_dm->OpShortPath(file, 3), "");
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(m_dir.file("new")));
}

// The file under data/0001 is expected to lie inside the server's data roots, while outside/ is
// not.
TEST_F(FileOperations, TheServerActsOnlyInsideItsDataFoldersAndKeepsAFailedMovesSource) {
    logOn();
    const std::string inside = m_dir.write("data/0001/hmacc.ini", "[DATASTS]");
    const std::string outside = m_dir.write("outside/secret.txt", "secret");
    // The lower-case name succeeds, so operation names are matched without regard to case.
    EXPECT_TRUE(m_dm->ServerFileOperation("fexist", inside, {})) << "names in any case";
    EXPECT_FALSE(m_dm->ServerFileOperation("FEXIST", outside, {}));
    // A move out of the roots fails, and the source must still exist afterwards.
    EXPECT_FALSE(m_dm->OpFileMove(inside, m_dir.file("outside/stolen.ini"), 1));
    EXPECT_TRUE(fs::exists(inside)) << "the copy failed, so the source stays";
    EXPECT_FALSE(m_dm->OpFileDelete(outside, 1));
    EXPECT_TRUE(fs::exists(outside));
    // FCOPY without a destination and FEXIST without a path both return false without adding a
    // message.
    EXPECT_FALSE(m_dm->ServerFileOperation("FCOPY", inside, {}));
    EXPECT_FALSE(m_dm->ServerFileOperation("FEXIST", {}, {}));
    EXPECT_TRUE(messages().empty());

    // Another name is refused without asking the server at all.
    m_dm->IBDatabaseDEF().letGo();
    frameworkSettings().Sys.SysDataDir = m_dir.file("no-system-here");
    // DELTREE returns false without a message, while FEXIST goes on to the server and leaves
    // exactly one message.
    EXPECT_FALSE(m_dm->ServerFileOperation("DELTREE", inside, {}));
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(m_dm->ServerFileOperation("FEXIST", inside, {}));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(
        platform::startsWith(messages()[0], "サーバーへのファイル操作(FEXIST)に失敗しました。"));
}

TEST_F(FileOperations, ShortPathsAreTheNormalFormOfTheLongOnes) {
    logOn();
    // '/srv//data/./0001/../0002/' becomes '/srv/data/0002': the double slash collapses, '.' is
    // dropped, '0001/..' cancels out and the trailing slash goes. The result is the same in both
    // modes.
    EXPECT_EQ(m_dm->OpShortPath("/srv//data/./0001/../0002/", 0), "/srv/data/0002");
    EXPECT_EQ(m_dm->OpShortPath("/srv//data/./0001/../0002/", 1), "/srv/data/0002");
    // A path that is already normal, here with non-ASCII characters, comes back unchanged.
    EXPECT_EQ(m_dm->ServerLongToShortFileName("/srv/データ/0001"), "/srv/データ/0001");
}

TEST_F(FileOperations, TheServiceListsTheDatasetWhileItIsAttached) {
    connectBoth();
    // With the keep flag true, the module's own attachment to the dataset counts as an attachment.
    EXPECT_TRUE(m_dm->AccDatInConnection(TDM::kDatasetDatabase, {}, true, datasetFolder()))
        << "kept: this module's own attachment counts";
    // With the flag false, the module's own attachment does not count, so with no other attachment
    // the answer is false.
    EXPECT_FALSE(m_dm->AccDatInConnection(TDM::kDatasetDatabase, {}, false, datasetFolder()));
    EXPECT_TRUE(m_dm->IBDatabaseDAT().connected()) << "let go for the question only";
    EXPECT_TRUE(m_dm->AccDatInConnection(TDM::kSystemDatabase, {}, true,
                                         frameworkSettings().Sys.SysDataDir));

    // A second connection from this process counts as another attachment even when the module's
    // own one is not counted.
    db::Database other;
    test::connect(other, datasetDb());
    EXPECT_TRUE(m_dm->AccDatInConnection(TDM::kDatasetDatabase, {}, false, datasetFolder()));
    EXPECT_TRUE(messages().empty());
}

TEST_F(FileOperations, ValidationFindsAHealthyDatasetUndamaged) {
    connectBoth();
    // A healthy dataset validates as undamaged, and the module is connected to it again once the
    // service ends.
    EXPECT_TRUE(m_dm->fnDataValidate(TDM::kProtocolLocal, {}, datasetDb()));
    EXPECT_TRUE(m_dm->IBDatabaseDAT().connected()) << "connected again after the service";
    EXPECT_TRUE(m_dm->fnDataValidate(TDM::kProtocolLocal, {}, data("none/hmacc.fdb")))
        << "a file that cannot be read at all is no damage";
    // 16384 bytes of 'x' under a dataset file name is a file that exists but is not a database, so
    // validation must report damage.
    const std::string garbage = m_dir.write("data/0009/hmacc.fdb", std::string(16384, 'x'));
    EXPECT_FALSE(m_dm->fnDataValidate(TDM::kProtocolLocal, {}, garbage));
    EXPECT_TRUE(messages().empty());
}

TEST_F(FileOperations, TheDataCheckRunsWhenForcedOrSwitchedOn) {
    // The hook runs and the call returns 0 when forced, or when DataCheckSwitch is 1 and a hook is
    // set. Otherwise the result is 1 and the hook is not called.
    struct Case {
        int checkSwitch, force;
        bool hook;
        int expected;
    } const cases[] = {
        {1, 0, true, 0},
        {0, 0, true, 1},
        {0, 1, true, 0},
        {1, 0, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("switch " + std::to_string(c.checkSwitch) + ", force " +
                     std::to_string(c.force) + (c.hook ? "" : ", no hook"));
        frameworkSettings().DataCheckSwitch = c.checkSwitch;
        std::string seen;
        m_dm->DataCheckHook = nullptr;
        if (c.hook) {
            // Records the arguments so the test can see the host, the folder and the quiet flag
            // arrive unchanged.
            m_dm->DataCheckHook = [&](const std::string& host, const std::string& folder,
                                      int quiet) {
                seen = host + "|" + folder + "|" + std::to_string(quiet);
                return 0;
            };
        }
        EXPECT_EQ(m_dm->CallDataCheckHook("dbsrv", "/srv/data/0001", c.force, 1), c.expected);
        // When the hook runs, the last argument 1 reaches it as the quiet flag, giving
        // 'dbsrv|/srv/data/0001|1'.
        EXPECT_EQ(seen, c.expected == 0 ? "dbsrv|/srv/data/0001|1" : "");
    }
}

TEST_F(FileOperations, TheListRowOfADatasetFolder) {
    // Rec is the number in the folder after the data folder, with blanks dropped, so ' 00 12 '
    // gives 12. RowNo and ChildFolder come from the folder after that. A path with no such folders
    // gives zeros and an empty name.
    struct Case {
        const char* path;
        int rec, rowNo;
        const char* child;
    } const cases[] = {
        {"/var/lib/holmenzaimu/data/0012", 12, 0, ""},
        {"/var/lib/holmenzaimu/DATA/0012/0003", 12, 3, "0003"},
        {"/home/u/cb_data/0007/ABC", 7, 0, "ABC"},
        {"/home/u/data/ 00 12 /", 12, 0, ""},      // blanks do not count
        {"/home/u/data/data/0005", 0, 5, "0005"},  // after the first DATA only
        {"/srv/accounts/0012", 0, 0, ""},
        {"/srv/data", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const TDataListKey key = m_dm->GetDataListRec(c.path);
        EXPECT_EQ(key.Rec, c.rec);
        EXPECT_EQ(key.RowNo, c.rowNo);
        EXPECT_EQ(key.ChildFolder, c.child);
    }
    // In client mode the list itself is asked, by folder without case.
    runSql(systemDb(),
           "INSERT INTO DATALIST (REC, GROUPID, PASNAME) VALUES (31, 10000, '/srv/Data/Kaisha');"
           "INSERT INTO DATALIST (REC, GROUPID, PASNAME) VALUES (32, 20000, '/srv/Data/Kaisha');");
    // The client-mode lookup reads DATALIST through the system attachment, so it must be
    // connected.
    ASSERT_TRUE(m_dm->fnAccDefConnected());
    frameworkSettings().ConnectMode = 1;
    // Both rows share the folder, and the match ignores case. REC 31 is the value expected.
    EXPECT_EQ(m_dm->GetDataListRec("/SRV/DATA/KAISHA").Rec, 31);
    // A folder that is not in the list gives Rec 0.
    EXPECT_EQ(m_dm->GetDataListRec("/srv/data/other").Rec, 0);
}

TEST_F(FileOperations, ABackupReplacesTheOldOneOnlyWhenItIsWholeAndARestoreStartsClean) {
    test::fillIndividualDataset(datasetDb());
    // The OPINF row shows that a restore starts clean: the restored copy must have none, while the
    // source keeps its one row.
    runSql(datasetDb(), "INSERT INTO OPINF (OPCODE, PCNAME) VALUES (100000012, 'PC-KEIRI01')");
    connectBoth();
    const std::string backup = m_dir.write("backup/hmacc.fbk", "an older backup");
    std::vector<std::string> output;
    // Collects the service's verbose lines as the user interface would receive them.
    m_dm->ServiceOutputHook = [&](const std::string& line) { output.push_back(line); };
    ASSERT_TRUE(m_dm->BackupFDB(TDM::kProtocolLocal, {}, false, backup, datasetDb()));
    // No intermediate hmacc.fb_ may remain in the dataset folder after a successful backup.
    EXPECT_FALSE(fs::exists(joinPath(datasetFolder(), "hmacc.fb_")));
    // More than 1000 bytes shows the 15-byte 'an older backup' file was replaced by a real backup.
    EXPECT_GT(fs::file_size(backup), 1000u);
    EXPECT_FALSE(output.empty()) << "verbose output reaches the user interface";

    const std::string restored = data("0002/hmacc.fdb");
    platform::makeFolder(data("0002"));
    // Restores with mode 1 into a fresh folder. Afterwards the module's dataset attachment names
    // the restored file.
    ASSERT_TRUE(m_dm->RestoreFDB(TDM::kProtocolLocal, {}, 1, backup, restored));
    EXPECT_EQ(m_dm->IBDatabaseDAT().name(), restored);
    EXPECT_EQ(querySql(restored, "SELECT COUNT(*) FROM OPINF"), "0");
    EXPECT_EQ(querySql(restored, "SELECT SHOUGOU FROM ACCDEF1"), "山田商店");
    EXPECT_EQ(querySql(datasetDb(), "SELECT COUNT(*) FROM OPINF"), "1");

    // Over the dataset that is open: the module lets its own connection go.
    ASSERT_TRUE(m_dm->RestoreFDB(TDM::kProtocolLocal, {}, 1, backup, restored));
    EXPECT_TRUE(messages().empty());

    // Backing up a database that does not exist fails with one message and a log entry naming
    // TDM.BackupFDB.
    EXPECT_FALSE(m_dm->BackupFDB(TDM::kProtocolLocal, {}, true, m_dir.file("b.fbk"),
                                 data("none/hmacc.fdb")));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(platform::startsWith(messages()[0], "データベースのバックアップに失敗しました。"));
    EXPECT_NE(lastLog().find("Error=TDM.BackupFDB"), std::string::npos);
}

TEST_F(FileOperations, ABackupThatCannotTakeItsPlaceKeepsTheOlderOne) {
    connectBoth();
    // The 15-byte older backup is held with a shared flock while a new backup tries to take its
    // place.
    const std::string backup = m_dir.write("backup/hmacc.fbk", "an older backup");
    {
        // Held as a database engine holds a file it has open.
        const int fd = ::open(backup.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_SH), 0);
        // The new backup cannot replace the locked file, so the call fails with the Move message
        // and the older file is kept.
        EXPECT_FALSE(m_dm->BackupFDB(TDM::kProtocolLocal, {}, false, backup, datasetDb()));
        ::close(fd);
    }
    // value_or keeps the comparison defined even if the file could not be read at all.
    EXPECT_EQ(platform::readFileBytes(backup).value_or(""), "an older backup");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "データベースバックアップファイルのMoveに失敗しました。");
    // Closing the descriptor released the lock, so the same call now succeeds.
    ASSERT_TRUE(m_dm->BackupFDB(TDM::kProtocolLocal, {}, false, backup, datasetDb()));
    EXPECT_GT(fs::file_size(backup), 1000u) << "replaced once it is free";
}

TEST_F(FileOperations, ARestoreFromABackupCutShortOrNoBackupLeavesTheDatasetAsItWas) {
    test::fillIndividualDataset(datasetDb());
    connectBoth();
    const std::string backup = data("backup/hmacc.fbk");
    platform::makeFolder(data("backup"));
    ASSERT_TRUE(m_dm->BackupFDB(TDM::kProtocolLocal, {}, false, backup, datasetDb()));
    const std::string whole = platform::readFileBytes(backup).value_or("");
    const std::string journal = querySql(datasetDb(), "SELECT COUNT(*) FROM KS_SISAN");
    // Half of a real backup and 8192 bytes of 'x' give two files the restore must reject.
    const std::string half = m_dir.write("half.fbk", whole.substr(0, whole.size() / 2));
    const std::string notBackup = m_dir.write("notes.fbk", std::string(8192, 'x'));
    for (const std::string& file : {half, notBackup}) {
        SCOPED_TRACE(file);
        // Messages are cleared so each file's single message is counted on its own.
        m_messages.clear();
        // The restore targets the dataset itself. On failure the company name, the KS_SISAN count
        // and the folder must be as before, with no hmacc.fr_ left behind.
        EXPECT_FALSE(m_dm->RestoreFDB(TDM::kProtocolLocal, {}, 1, file, datasetDb()));
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_TRUE(platform::startsWith(messages()[0], "データベースのリストアに失敗しました。"));
        EXPECT_EQ(querySql(datasetDb(), "SELECT SHOUGOU FROM ACCDEF1"), "山田商店");
        EXPECT_EQ(querySql(datasetDb(), "SELECT COUNT(*) FROM KS_SISAN"), journal);
        EXPECT_FALSE(fs::exists(joinPath(datasetFolder(), "hmacc.fr_")));
    }
}

}  // namespace
