// The data module in client/server mode, against the project's own Firebird
// server on loopback (the ctest fixture "firebird_server"): names
// "127.0.0.1/<port>:<path>", the server's file procedures acting in its data
// folders, services over TCP, the logon, and reconnection after the network
// connection is cut.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include "data/TDM.h"
#include "data/TDataInfomation.h"
#include "data/TDataSentakuListCtl.h"
#include "data/TEnvironmentFile.h"
#include "data/TLogonService.h"
#include "db/Database.h"
#include "depreciation/TACCINF.h"
#include "platform/AtomicFile.h"
#include "platform/FrameworkSettings.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"
#include "tests/data/DataModuleFixture.h"
#include "tests/support/TcpRelay.h"

using namespace rendo;
using platform::frameworkSettings;
using platform::joinPath;
using rendo::test::querySql;
using rendo::test::runSql;
namespace fs = std::filesystem;

namespace {

class DataModuleServer : public test::DataModuleServerTest {
protected:
    // "tdm" is the prefix of this fixture's folder on the server.
    DataModuleServer() : DataModuleServerTest("tdm") {}

    int serverPort() const {
        return std::stoi(m_server.address.substr(m_server.address.find('/') + 1));
    }
};

TEST_F(DataModuleServer, BothDatabasesAreReachedThroughTheServer) {
    connectBoth();
    // Both attachments carry the server's name for the file, while datasetDatabaseName keeps the
    // local path the settings give.
    EXPECT_EQ(m_dm->IBDatabaseDEF().name(), remote(systemDb()));
    EXPECT_EQ(m_dm->IBDatabaseDAT().name(), remote(datasetDb()));
    EXPECT_EQ(m_dm->datasetDatabaseName(), datasetDb());
    ASSERT_TRUE(m_dm->fnGetAccInfo());
    EXPECT_EQ(accInf().SHOUGOU, "山田商店");
    // True requests record use. In stand-alone mode that writes hmacc.ini, but here no file may
    // appear.
    ASSERT_TRUE(m_dm->fnAccDatConnected({}, {}, true));
    m_dm->fnAccDatClose({}, true, false);
    EXPECT_FALSE(fs::exists(joinPath(datasetFolder(), "hmacc.ini")))
        << "client mode keeps no information file";
    EXPECT_TRUE(messages().empty());
}

TEST_F(DataModuleServer, FileOperationsActInsideTheServersDataFoldersOnly) {
    const std::string inside = joinPath(datasetFolder(), "hmacc.ini");
    // A file inside the dataset folder, which lies under the server's data folder.
    platform::writeFileAtomically(inside, "[DATASTS]\n");
    test::TempDir elsewhere;
    // A real file outside every server data folder: the checks below must deny that it exists,
    // even though it does.
    const std::string outside = elsewhere.write("secret.txt", "secret");

    // The server's routines answer only the attachment of a logon, so a
    // question asked on an attachment made for it alone is refused.
    EXPECT_FALSE(m_dm->OpFileExists(inside, 1));
    // The attachment made to answer the question is closed again afterwards.
    EXPECT_FALSE(m_dm->IBDatabaseDEF().connected()) << "connected for the question only";
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("サーバーへのファイル操作(FEXIST)に失敗しました。"),
              std::string::npos)
        << messages()[0];
    // From here on, the module's system attachment has a logon record, so the same questions are
    // answered.
    logOn();
    EXPECT_TRUE(m_dm->OpFileExists(inside, 1));
    EXPECT_FALSE(m_dm->OpFileExists(outside, 1));
    // One call creates both the missing 0002 folder and its child.
    EXPECT_TRUE(m_dm->OpMkDir(joinPath(m_root, "data/0002/child"), 1));
    EXPECT_TRUE(fs::is_directory(joinPath(m_root, "data/0002/child")));
    EXPECT_TRUE(m_dm->OpFileMove(inside, joinPath(m_root, "data/0002/hmacc.ini"), 1));
    EXPECT_FALSE(fs::exists(inside));
    // A move whose target lies outside the data folders is refused.
    EXPECT_FALSE(
        m_dm->OpFileMove(joinPath(m_root, "data/0002/hmacc.ini"), elsewhere.file("stolen.ini"), 1));
    EXPECT_TRUE(fs::exists(joinPath(m_root, "data/0002/hmacc.ini")))
        << "the copy was refused, so the source stays";
    EXPECT_FALSE(fs::exists(elsewhere.file("stolen.ini")));
    // The server normalizes the path: it removes "./" and the trailing slash.
    EXPECT_EQ(m_dm->OpShortPath(joinPath(m_root, "data/./0002/"), 1),
              joinPath(m_root, "data/0002"));
    EXPECT_EQ(messages().size(), 1u) << "none after the logon";
}

// The flag changes the answer. With true, the module's own attachment counts, giving true. With
// false, that attachment alone gives false. A second attachment gives true with either flag.
TEST_F(DataModuleServer, TheServerReportsWhoHoldsADataset) {
    connectBoth();
    EXPECT_TRUE(m_dm->AccDatInConnection(TDM::kDatasetDatabase, {}, true, datasetFolder()));
    EXPECT_FALSE(m_dm->AccDatInConnection(TDM::kDatasetDatabase, {}, false, datasetFolder()));
    EXPECT_TRUE(m_dm->IBDatabaseDAT().connected());
    db::Database other;
    test::connect(other, remote(datasetDb()));
    EXPECT_TRUE(m_dm->AccDatInConnection(TDM::kDatasetDatabase, {}, false, datasetFolder()));
    EXPECT_TRUE(messages().empty()) << platform::join(messages(), "|");
}

TEST_F(DataModuleServer, ADatasetsStateComesFromItsListLockAndTheServer) {
    ASSERT_TRUE(m_dm->fnAccDefConnected());
    // The row marks the dataset as locked by login code 12. It names the dataset's folder without
    // a trailing slash.
    runSql(remote(systemDb()),
           "INSERT INTO OPERATOR (GROUPID, OPCODE, OPNAME) VALUES (10000, 12, '経理 太郎');"
           "INSERT INTO DATALIST (REC, GROUPID, PASNAME, ENTTEXT, NENDO, DATALOCK) VALUES "
           "(1, 10000, '" +
               datasetFolder() + "', 'リスト名', 4, 12);");
    TDataInfomation info(1);
    TDataInfomationRec rec;
    // The path given here has a trailing slash, yet it still matches the list row.
    ASSERT_TRUE(info.ReadIniFile(*m_dm, {}, datasetFolder() + "/", rec));
    EXPECT_EQ(rec.STATUS, 3) << "locked by operator 12";
    // The list stores login code 12, but the record holds the full operator code, 100000012.
    EXPECT_EQ(rec.OPCODE, 100000012);
    EXPECT_EQ(rec.OPERATOR, "経理 太郎");
    EXPECT_EQ(rec.DATALISTNAME, "リスト名");
    EXPECT_EQ(rec.NENDO, 4);
    EXPECT_FALSE(m_dm->IBDatabaseDAT().connected()) << "a locked dataset is not opened";

    // With the lock cleared, the dataset is opened and its name is read from ACCDEF1, not from the
    // list.
    runSql(remote(systemDb()), "UPDATE DATALIST SET DATALOCK=0;");
    ASSERT_TRUE(info.ReadIniFile(*m_dm, {}, datasetFolder(), rec));
    EXPECT_EQ(rec.STATUS, 1) << "nobody has it attached";
    EXPECT_EQ(rec.DATALISTNAME, "山田商店 2023") << "read from the dataset itself";
    {
        db::Database other;
        // This second attachment exists only inside the block, so the reads after it see the
        // dataset free again.
        test::connect(other, remote(datasetDb()));
        ASSERT_TRUE(info.ReadIniFile(*m_dm, {}, datasetFolder(), rec));
        EXPECT_EQ(rec.STATUS, 2) << "another installation has it open";
    }
    // Folder 0009 holds no database.
    ASSERT_TRUE(info.ReadIniFile(*m_dm, {}, joinPath(m_root, "data/0009"), rec));
    EXPECT_EQ(rec.STATUS, 0) << "a dataset that cannot be opened";
    EXPECT_EQ(messages().size(), 1u) << "the failed connection is reported";
    // The expected failure message is cleared, so the final check covers only the list operations.
    m_messages.clear();
    EXPECT_FALSE(fs::exists(joinPath(datasetFolder(), "hmacc.ini"))) << "no file in this mode";

    // The list in this mode: the path is kept, a row is written only while its
    // number still names the folder, and deleting closes the gaps above the
    // regular rows.
    frameworkSettings().DataListCnt = 1;
    TDataSentakuListCtl list(*m_dm, 1);
    std::string share;
    // The -1 start values show whether the call writes these outputs.
    int lock = -1, drive = -1;
    ASSERT_TRUE(list.ConvLocalPathToSharePath(datasetFolder(), share, lock, drive));
    EXPECT_EQ(share, datasetFolder());
    runSql(remote(systemDb()),
           "INSERT INTO DATALIST (REC, GROUPID, PASNAME, ENTTEXT) VALUES (2, 10000, '/x', 'x');"
           "INSERT INTO DATALIST (REC, GROUPID, PASNAME, ENTTEXT) VALUES (3, 10000, '/y', 'y');");
    TDataSentakuRec row;
    // PrepareShareRecord returns 1 and finds REC 1, the row that still names the dataset folder.
    ASSERT_EQ(list.PrepareShareRecord(datasetFolder(), row), 1);
    EXPECT_EQ(row.REC, 1);
    TDataListRec gone;
    gone.PASNAME = "/x";
    ASSERT_TRUE(list.DeleteDataListRecord(gone));
    // Deleting REC 2 ("/x") moves "/y" from 3 down to 2. LIST over the rows ordered by REC then
    // gives "1<folder>,2/y".
    EXPECT_EQ(querySql(remote(systemDb()),
                       "SELECT LIST(REC || PASNAME) FROM "
                       "(SELECT REC, PASNAME FROM DATALIST ORDER BY REC)"),
              "1" + datasetFolder() + ",2/y");
    EXPECT_EQ(list.ReceiveSharedData(row, true), 0) << "shared data is a stand-alone matter";
    EXPECT_TRUE(messages().empty()) << platform::join(messages(), "|");
}

TEST_F(DataModuleServer, ValidationBackupAndRestoreRunOnTheServer) {
    logOn();
    connectBoth();
    const std::string host = m_server.address;
    // The host string keeps its port, so validation reaches the same server over TCP. The dataset
    // stays attached afterwards.
    EXPECT_TRUE(m_dm->fnDataValidate(TDM::kProtocolTcp, host, datasetDb()));
    EXPECT_TRUE(m_dm->IBDatabaseDAT().connected());

    const std::string backup = joinPath(m_root, "data/backup/hmacc.fbk");
    // The backup folder is created through the server, inside its data folders.
    ASSERT_TRUE(m_dm->OpMkDir(joinPath(m_root, "data/backup"), 1));
    ASSERT_TRUE(m_dm->BackupFDB(TDM::kProtocolTcp, host, false, backup, datasetDb()));
    EXPECT_TRUE(fs::exists(backup));
    // The backup is first written under another name and then moved into place. No file of that
    // intermediate name may remain in the dataset folder.
    EXPECT_FALSE(fs::exists(joinPath(datasetFolder(), "hmacc.fb_")))
        << "moved to its place through the server";

    const std::string restored = joinPath(m_root, "data/0003/hmacc.fdb");
    ASSERT_TRUE(m_dm->OpMkDir(joinPath(m_root, "data/0003"), 1));
    ASSERT_TRUE(m_dm->RestoreFDB(TDM::kProtocolTcp, host, 1, backup, restored));
    // After a restore, the module's dataset attachment names the restored file.
    EXPECT_EQ(m_dm->IBDatabaseDAT().name(), remote(restored));
    EXPECT_EQ(querySql(remote(restored), "SELECT SHOUGOU FROM ACCDEF1"), "山田商店");
    EXPECT_TRUE(messages().empty());
}

TEST_F(DataModuleServer, ARestoreThatFailsOnTheServerLeavesTheDatasetAsItWas) {
    logOn();
    connectBoth();
    const std::string host = m_server.address;
    const std::string backup = joinPath(m_root, "data/backup/hmacc.fbk");
    ASSERT_TRUE(m_dm->OpMkDir(joinPath(m_root, "data/backup"), 1));
    ASSERT_TRUE(m_dm->BackupFDB(TDM::kProtocolTcp, host, false, backup, datasetDb()));
    const std::string whole = platform::readFileBytes(backup).value_or("");
    const std::string half = joinPath(m_root, "data/backup/half.fbk");
    // The damaged backup is the first half of the real one: a backup of N bytes gives N/2 bytes,
    // rounded down.
    platform::writeFileAtomically(half, whole.substr(0, whole.size() / 2));
    // The asset row count is taken before the restore attempts, so each one can be checked for
    // leaving the data unchanged.
    const std::string assets = querySql(remote(datasetDb()), "SELECT COUNT(*) FROM KS_SISAN");

    // A failing restore shows exactly one message. It leaves the dataset's rows and count as they
    // were, and leaves no hmacc.fr_ file beside it.
    EXPECT_FALSE(m_dm->RestoreFDB(TDM::kProtocolTcp, host, 1, half, datasetDb()));
    EXPECT_EQ(messages().size(), 1u) << platform::join(messages(), "|");
    EXPECT_EQ(querySql(remote(datasetDb()), "SELECT SHOUGOU FROM ACCDEF1"), "山田商店");
    EXPECT_EQ(querySql(remote(datasetDb()), "SELECT COUNT(*) FROM KS_SISAN"), assets);
    EXPECT_FALSE(fs::exists(joinPath(datasetFolder(), "hmacc.fr_")));

    // A whole backup is not put over a dataset that another user has open.
    m_messages.clear();
    {
        db::Database other;
        test::connect(other, remote(datasetDb()));
        // The second attachment makes the restore refuse, with a message containing "使用中".
        EXPECT_FALSE(m_dm->RestoreFDB(TDM::kProtocolTcp, host, 1, backup, datasetDb()));
        ASSERT_FALSE(messages().empty());
        EXPECT_NE(messages()[0].find("使用中"), std::string::npos) << messages()[0];
    }
    EXPECT_EQ(querySql(remote(datasetDb()), "SELECT COUNT(*) FROM KS_SISAN"), assets);
    m_messages.clear();
    // Once the second attachment is gone, the same backup restores. The backup was taken from this
    // very data, so the count stays the same.
    ASSERT_TRUE(m_dm->RestoreFDB(TDM::kProtocolTcp, host, 1, backup, datasetDb()));
    EXPECT_EQ(querySql(remote(datasetDb()), "SELECT COUNT(*) FROM KS_SISAN"), assets);
    EXPECT_TRUE(messages().empty()) << platform::join(messages(), "|");
}

TEST_F(DataModuleServer, ABackupThatCannotTakeItsPlaceKeepsTheOlderOne) {
    logOn();
    const std::string host = m_server.address;
    const std::string backup = joinPath(m_root, "data/backup/hmacc.fbk");
    ASSERT_TRUE(m_dm->OpMkDir(joinPath(m_root, "data/backup"), 1));
    // The older backup whose content must survive the failed attempt.
    platform::writeFileAtomically(backup, "an older backup");
    {
        // Held as a database engine holds a file it has open.
        const int fd = ::open(backup.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        // A shared advisory flock, held until close. While it is held, the new backup cannot take
        // this file's place.
        ASSERT_EQ(::flock(fd, LOCK_SH), 0);
        EXPECT_FALSE(m_dm->BackupFDB(TDM::kProtocolTcp, host, false, backup, datasetDb()));
        ::close(fd);
    }
    EXPECT_EQ(platform::readFileBytes(backup).value_or(""), "an older backup");
    EXPECT_FALSE(messages().empty());
}

TEST_F(DataModuleServer, AnOperatorLogsOnToTheServer) {
    db::Database system;
    test::connect(system, remote(systemDb()));
    // The operator, with a password, is added over a separate attachment, which is closed before
    // the logon.
    test::addOperator(system, 10000, 12, "経理 太郎", "kaikei-2024");
    system.disconnect();
    const auto& s = frameworkSettings();
    const TEnvironmentFile file(m_dir.file("hmzaimu.ini"));
    platform::IniFile ini(file.path());
    // Writes the SERVER section the logon reads: host, system folder and database account.
    ini.update([&] {
        ini.writeString("SERVER", "HOSTNAME", m_server.address);
        ini.writeString("SERVER", "SYSDIR", s.Sys.SysDataDir);
        ini.writeString("SERVER", "USER", s.Sys.DbUserName);
        ini.writeString("SERVER", "PASSWORD", s.Sys.DbPassword);
    });
    // A backslash path. The logon stores it with forward slashes as ServerWorkDir.
    frameworkSettings().ServerTempDir = "\\holmenzaimu\\temp";
    TLogonService logon(*m_dm, file);
    // The login code is given as text. The resulting operator code, 100000012, equals group 10000
    // × 10000 + 12.
    ASSERT_EQ(logon.Logon(1, "12", "kaikei-2024"), TLogonResult::LoggedOn);
    EXPECT_EQ(s.Sys.OperatorCode, 100000012);
    EXPECT_EQ(s.Sys.ServerWorkDir, "/holmenzaimu/temp");
    EXPECT_EQ(m_dm->IBDatabaseDEF().name(), remote(systemDb()));
    // After a successful logon, the environment file records client mode under
    // APPLICATION/CONNECT.
    EXPECT_EQ(platform::IniFile(file.path()).readString("APPLICATION", "CONNECT"), "1");
}

TEST_F(DataModuleServer, AConnectionCutBetweenTwoStatementsIsRestoredSilently) {
    // The relay forwards a local port to the server's port. Cutting its connections drops the
    // module's attachments without stopping the server.
    test::TcpRelay relay(serverPort());
    // Both attachments must run through the relay, so the host string is pointed at the relay's
    // port.
    frameworkSettings().Sys.DbHostName = "127.0.0.1/" + std::to_string(relay.port());
    connectBoth();
    ASSERT_EQ(m_dm->fnGetDataBaseVer(), "10.2.3");

    relay.cutConnections();
    // The statement after the cut fails; the reporter restores both connections.
    EXPECT_EQ(m_dm->fnGetDataBaseVer(), "0.0.0");
    EXPECT_TRUE(messages().empty());
    EXPECT_NE(lastLog().find("Error=TDM.fnGetDataBaseVer [335544726]"), std::string::npos)
        << lastLog();
    EXPECT_TRUE(m_dm->IBDatabaseDEF().connected());
    EXPECT_TRUE(m_dm->IBDatabaseDAT().connected());
    EXPECT_EQ(m_dm->fnGetDataBaseVer(), "10.2.3");
    EXPECT_TRUE(m_dm->fnGetSysDef());
}

}  // namespace
