// The data module's connections, system definitions and the dataset's
// information file, on embedded databases built from schema/.

#include <gtest/gtest.h>

#include <filesystem>

#include "data/TDM.h"
#include "data/TDataInfomation.h"
#include "db/FbError.h"
#include "depreciation/Wareki.h"
#include "platform/FrameworkSettings.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"
#include "tests/data/DataModuleFixture.h"

using namespace rendo;
using platform::frameworkSettings;
using rendo::test::querySql;
using rendo::test::runSql;

namespace {

// The message the module shows when a dataset fails to open. Tests compare it as a prefix, because
// more text can follow.
constexpr const char* kDatConnectFailed =
    "ユーザーデータベースの接続処理に失敗しました。\n"
    "DBファイルが削除、破損 または 使用中の可能性がありますので接続パスを確認して下さい。";

using DataModule = test::DataModuleTest;

// Each case gives the host, the folder "/srv/data" and the file "hmacc.fdb". For example, mode 1
// with "dbsrv" gives "dbsrv:/srv/data/hmacc.fdb". Mode 0 ignores the host, and the bare loopback
// address without a port also yields the local path.
TEST_F(DataModule, DatabaseNamesFollowTheConnectionMode) {
    struct Case {
        const char* why;
        int mode;
        const char* host;
        const char* expected;
    } const cases[] = {
        {"stand-alone: the local path", 0, "dbsrv", "/srv/data/hmacc.fdb"},
        {"client: host, colon, path", 1, "dbsrv", "dbsrv:/srv/data/hmacc.fdb"},
        {"client: the port stays with the host", 1, "dbsrv/3059", "dbsrv/3059:/srv/data/hmacc.fdb"},
        {"client on the loopback address: a local attachment", 1, "127.0.0.1",
         "/srv/data/hmacc.fdb"},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE labels any failure with the case's reason.
        SCOPED_TRACE(c.why);
        frameworkSettings().ConnectMode = c.mode;
        EXPECT_EQ(m_dm->DatabaseName(c.host, "/srv/data", "hmacc.fdb"), c.expected);
    }
}

TEST_F(DataModule, ConnectionsCarryExactlyTheThreeParameterLines) {
    db::Database& system = m_dm->IBDatabaseDEF();
    // A leftover parameter line. The connection must replace the whole list, not add to it.
    system.params() = {"sql_role_name=OLD"};
    ASSERT_TRUE(m_dm->fnAccDefConnected());
    const auto& sys = frameworkSettings().Sys;
    const std::vector<std::string> expected{"user_name=" + sys.DbUserName,
                                            "password=" + sys.DbPassword, "lc_ctype=SJIS_0208"};
    EXPECT_EQ(system.params(), expected);
    EXPECT_EQ(system.name(), systemDb());
    // The attachment uses the local system path and SQL dialect 3.
    EXPECT_EQ(system.sqlDialect(), 3);

    // Connected already: nothing is touched, not even for another folder.
    const std::string name = system.name();
    // Pointing the settings elsewhere and marking the parameter list show that a second call on a
    // live connection returns true without touching either.
    frameworkSettings().Sys.SysDataDir = "/nowhere";
    system.params().push_back("marker");
    EXPECT_TRUE(m_dm->fnAccDefConnected());
    EXPECT_EQ(system.params().back(), "marker");
    EXPECT_EQ(system.name(), name);
}

TEST_F(DataModule, AMissingSystemDatabaseIsReportedOrPassedOn) {
    // A folder that does not exist, so the system database cannot be found.
    frameworkSettings().Sys.SysDataDir = m_dir.file("elsewhere");
    EXPECT_FALSE(m_dm->fnAccDefConnected({}, true));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(
        platform::startsWith(messages()[0], "システムデータベースの接続処理に失敗しました。"));
    EXPECT_NE(lastLog().find("Error=TDM.fnAccDefConnected [335544344]"), std::string::npos);

    try {
        // With false, the failure is thrown as db::FbError with the same status, and no further
        // message is shown.
        m_dm->fnAccDefConnected({}, false);
        FAIL() << "the error passes to the caller";
    } catch (const db::FbError& error) {
        EXPECT_EQ(error.status(), 335544344);
    }
    EXPECT_EQ(messages().size(), 1u);
}

TEST_F(DataModule, OpeningADatasetWithRecordUseMarksItInUseUntilItIsClosed) {
    test::fillIndividualDataset(datasetDb());
    // SIWAKECOUNT is 40 and one SIWAKE row exists. The expected SIWAKE value is 40, and
    // TOTALSIWAKE is one more, 41.
    runSql(datasetDb(),
           "INSERT INTO SISETUMST (SCODE, SIWAKECOUNT) VALUES ('01', 40);"
           "INSERT INTO SIWAKE (REC, DELFLG, TAISHAKU) VALUES (1, 1, 1);");
    // Record use marks the dataset in hmacc.ini as in use by the settings' operator.
    ASSERT_TRUE(m_dm->fnAccDatConnected({}, {}, true)) << "empty folder: CurrentDataPath";
    EXPECT_EQ(m_dm->IBDatabaseDAT().name(), datasetDb());

    const std::string iniPath = platform::joinPath(datasetFolder(), "hmacc.ini");
    {
        const platform::IniFile ini(iniPath);
        EXPECT_EQ(ini.readString("DATASTS", "STATUS"), "2");
        EXPECT_EQ(ini.readString("DATASTS", "OPCODE"), "100000012");
        EXPECT_EQ(ini.readString("DATASTS", "OPERATOR"), "経理 太郎");
        EXPECT_EQ(ini.readString("DATASTS", "SHARE_STATUS"), "1");
        EXPECT_FALSE(ini.valueExists("DATASTS", "SHARE_OPCODE"));
        EXPECT_EQ(ini.readString("DATAINFO", "DATALISTNAME"), "山田商店 2023");
        EXPECT_EQ(ini.readString("DATAINFO", "CODE"), "C-0012");
        // The dates stored as '2023-01-01' and '2023-12-31' are written with slashes.
        EXPECT_EQ(ini.readString("DATAINFO", "KISHU"), "2023/01/01");
        EXPECT_EQ(ini.readString("DATAINFO", "KIMATU"), "2023/12/31");
        EXPECT_EQ(ini.readString("DATAINFO", "BUMONCNT"), "2");
        EXPECT_EQ(ini.readString("DATAINFO", "SIWAKE"), "40");
        EXPECT_EQ(ini.readString("DATAINFO", "TOTALSIWAKE"), "41");
        EXPECT_EQ(ini.readString("DATAINFO", "VERSION1"), "10.2.3");
    }

    // Closing returns 1 and clears the connection's parameters. It sets STATUS back to 1 and
    // removes the operator keys, instead of emptying them.
    EXPECT_EQ(m_dm->fnAccDatClose({}, true, false), 1);
    EXPECT_FALSE(m_dm->IBDatabaseDAT().connected());
    EXPECT_TRUE(m_dm->IBDatabaseDAT().params().empty());
    const platform::IniFile ini(iniPath);
    EXPECT_EQ(ini.readString("DATASTS", "STATUS"), "1");
    EXPECT_FALSE(ini.valueExists("DATASTS", "OPCODE"));
    EXPECT_FALSE(ini.valueExists("DATASTS", "OPERATOR"));
    EXPECT_TRUE(messages().empty());
}

TEST_F(DataModule, ClosingWithTheListFlagRefreshesTheDatasetsListRow) {
    test::fillIndividualDataset(datasetDb());
    // REC 1 names this dataset's folder, with an old title and a lock by login code 12. REC 2 is
    // another dataset that must stay unchanged.
    runSql(systemDb(),
           "INSERT INTO DATALIST (REC, GROUPID, PASNAME, ENTTEXT, DATALOCK) VALUES (1, 10000, '" +
               datasetFolder() +
               "', '古い名前', 12);"
               "INSERT INTO DATALIST (REC, GROUPID, PASNAME, ENTTEXT) VALUES (2, 10000, '/other', "
               "'別データ');");
    connectBoth();
    // The third argument refreshes the list row. The second, false, skips record use.
    m_dm->fnAccDatClose({}, false, true);
    // The row takes its title, name, NENDO, start date, version and SCODE1 from the dataset, while
    // DATALOCK keeps 12.
    EXPECT_EQ(querySql(systemDb(),
                       "SELECT ENTTEXT || '|' || SHOUGOU || '|' || NENDO || '|' || KISHU || '|' || "
                       "VER_MAJOR || '.' || VER_MINOR1 || '.' || VER_MINOR2 || '|' || DATACODE "
                       "|| '|' || DATALOCK FROM DATALIST WHERE REC=1"),
              "山田商店 2023|山田商店|5|2023-01-01|10.2.3|C-0012|12");
    EXPECT_EQ(querySql(systemDb(), "SELECT ENTTEXT FROM DATALIST WHERE REC=2"), "別データ");
    EXPECT_FALSE(std::filesystem::exists(platform::joinPath(datasetFolder(), "hmacc.ini")))
        << "without record-use the information file is left alone";
}

TEST_F(DataModule, ClosingALocalWorkingCopyRefreshesTheRowOfItsSharedDataset) {
    // A working copy of shared data lies under the system data folder, named
    // after its list row (0001, 0003) and, for a child dataset, after the
    // child's folder on the share; the list itself names the share.
    const std::string childFolder = m_dir.file("data/0003/yamada2024");
    const std::string childDb = platform::joinPath(childFolder, "hmacc.fdb");
    // The child gets its own database, and both copies are filled with the same rows.
    test::copyDatasetDatabase(childDb);
    for (const std::string& database : {datasetDb(), childDb}) {
        test::fillIndividualDataset(database);
    }
    runSql(systemDb(), R"SQL(
INSERT INTO DATALIST (REC, GROUPID, PASNAME, ENTTEXT, NETDRIVE) VALUES (1, 10000, '\\fs\yamada', 'old', 1);
INSERT INTO DATALIST (REC, GROUPID, PASNAME, ENTTEXT, NETDRIVE) VALUES (3, 10000, '\\fs\kojin', 'parent', 1);
INSERT INTO CHILD_DATALIST (REC, ROWNO, GROUPID, PASNAME, ENTTEXT, NETDRIVE)
    VALUES (3, 1, 10000, '\\fs\kojin\other', 'sibling', 1);
INSERT INTO CHILD_DATALIST (REC, ROWNO, GROUPID, PASNAME, ENTTEXT, NETDRIVE)
    VALUES (3, 2, 10000, '\\fs\kojin\yamada2024\', 'old child', 1);
)SQL");
    ASSERT_TRUE(m_dm->fnAccDefConnected());
    for (const std::string& folder : {datasetFolder(), childFolder}) {
        SCOPED_TRACE(folder);
        // Each copy is opened by its explicit folder without record use, then closed with the list
        // flag.
        ASSERT_TRUE(m_dm->fnAccDatConnected({}, folder, false));
        m_dm->fnAccDatClose(folder, false, true);
    }
    const auto listName = [&](const std::string& table, const std::string& where) {
        return querySql(systemDb(), "SELECT ENTTEXT FROM " + table + " WHERE " + where);
    };
    // The parent row REC 3 and the sibling child row must keep their old titles.
    EXPECT_EQ(listName("DATALIST", "REC=1"), "山田商店 2023") << "the parent's own copy";
    EXPECT_EQ(listName("DATALIST", "REC=3"), "parent");
    EXPECT_EQ(listName("CHILD_DATALIST", "ROWNO=2"), "山田商店 2023")
        << "the child named by folder";
    EXPECT_EQ(listName("CHILD_DATALIST", "ROWNO=1"), "sibling");
    EXPECT_TRUE(messages().empty());
}

TEST_F(DataModule, AFailedConnectionAsksForADataCheckUnlessTheFileCannotBeRead) {
    struct Case {
        const char* why;
        bool garbageFile;  // else no file at all
        int checkSwitch;
        int expectedChecks;
    } const cases[] = {
        {"a missing file is an I/O error: no check", false, 1, 0},
        {"a file that is no database: checked", true, 1, 1},
        {"the damage check switched off", true, 0, 0},
    };
    int checks = 0;
    std::string checkedFolder;
    // The hook stands in for the data check. It counts calls, records the folder, requires quiet
    // mode 1, and returns 0.
    m_dm->DataCheckHook = [&](const std::string&, const std::string& folder, int quiet) {
        ++checks;
        checkedFolder = folder;
        EXPECT_EQ(quiet, 1);
        return 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        checks = 0;
        // Messages are cleared on each pass, so every case must show exactly one.
        m_messages.clear();
        frameworkSettings().DataCheckSwitch = c.checkSwitch;
        // Cases with no file use "broken0" and cases with a garbage file use "broken1". The last
        // two cases share a folder and rewrite the same file.
        const std::string folder = m_dir.file(std::string("broken") + (c.garbageFile ? "1" : "0"));
        platform::makeFolder(folder);
        if (c.garbageFile) {
            // The path is relative to m_dir, so the file lands at broken1/hmacc.fdb. 8192 'x'
            // bytes exist but are no database.
            m_dir.write(platform::joinPath(platform::extractFileName(folder), "hmacc.fdb"),
                        std::string(8192, 'x'));
        }
        EXPECT_FALSE(m_dm->fnAccDatConnected({}, folder, true));
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_TRUE(platform::startsWith(messages()[0], kDatConnectFailed));
        // The log line names the full path of the dataset's database, between "DBName=:" and a
        // comma.
        EXPECT_NE(lastLog().find("DBName=:" + platform::joinPath(folder, "hmacc.fdb") + ","),
                  std::string::npos)
            << "the log names the dataset being opened: " << lastLog();
        EXPECT_EQ(checks, c.expectedChecks);
        if (c.expectedChecks > 0) {
            EXPECT_EQ(checkedFolder, folder);
        }
    }
}

TEST_F(DataModule, DroppingADatasetRemovesItsDatabaseFile) {
    // A second drop finds no file. It returns false and logs the failure with its status.
    EXPECT_TRUE(m_dm->AccDatDropDatabase({}, datasetFolder()));
    EXPECT_FALSE(std::filesystem::exists(datasetDb()));
    EXPECT_FALSE(m_dm->AccDatDropDatabase({}, datasetFolder()));
    EXPECT_NE(lastLog().find("Error=TDM.AccDatDropDatabase [335544344]"), std::string::npos);
}

TEST_F(DataModule, TheFileManagerDatabaseIsOpenedOnlyWhenItExists) {
    // With no hmfileman.fdb in the system data folder, nothing is opened. Any database copied
    // under that name then opens.
    EXPECT_FALSE(m_dm->fnFileManConnected());
    test::copyDatasetDatabase(
        platform::joinPath(frameworkSettings().Sys.SysDataDir, "hmfileman.fdb"));
    EXPECT_TRUE(m_dm->fnFileManConnected());
    EXPECT_TRUE(m_dm->IBFileMan().connected());
    EXPECT_TRUE(messages().empty());
}

TEST_F(DataModule, SystemDefinitionsCreateTheOperatorsRowAndReadTheInstallationSwitches) {
    // REC 10's SSTR holds NAME and TEL lines separated by CRLF. The SYSREG row with OPCODE
    // 100009999 (group 10000 × 10000 + 9999) holds the group-wide check switch of 0.
    runSql(systemDb(),
           "INSERT INTO SYSTEMINI (REC, RESERVE1) VALUES (20, 1);"
           "INSERT INTO SYSTEMINI (REC, RESERVE1, SSTR) VALUES (10, 3, "
           "'NAME=山田会計事務所' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'TEL=03-1234-5678');"
           "INSERT INTO SYSREG VALUES (100009999, 'データ破損チェック区', '整数', '0');");
    ASSERT_TRUE(m_dm->fnAccDefConnected());
    ASSERT_TRUE(m_dm->fnGetSysDef());
    // fnGetSysDef inserts the operator's SYSDEF row with these starting values.
    EXPECT_EQ(querySql(systemDb(),
                       "SELECT SankakuPlus || ',' || NetColor1 || ',' || NetColor2 || ',' || "
                       "PLineColor1 || ',' || PLineColor2 || ',' || DICSWITCH || ',' || "
                       "DicTekAuto || ',' || DicTorAuto FROM SYSDEF WHERE OPCODE=100000012"),
              "1,14155735,14155735,30976,30976,0,1,1");
    const auto& s = frameworkSettings();
    EXPECT_EQ(s.FreeDataSelection, 1);
    EXPECT_EQ(s.DataCheckSwitch, 0) << "from the group-wide variable";
    EXPECT_EQ(s.ServerDataPlace, 0);
    // The operator's own SYSREG row for the server data location is written as "0".
    EXPECT_EQ(querySql(systemDb(),
                       "SELECT STEXT FROM SYSREG WHERE OPCODE=100000012 AND "
                       "SCODE='サーバのデータの場所'"),
              "0");
    EXPECT_EQ(m_dm->OfficeName(), "山田会計事務所");
    EXPECT_EQ(m_dm->OfficeTel(), "03-1234-5678");
    EXPECT_EQ(m_dm->OfficeIni().RESERVE1, 3);
    EXPECT_TRUE(messages().empty());
}

TEST_F(DataModule, ScreenSwitchesTravelBitByBitAndUnheldBitsAreDropped) {
    // Bits 0 (shared transfer), 9 (era dates), 3 and 5 are switches; 12 is none.
    const int reserve4 = (1 << 0) | (1 << 9) | (1 << 3) | (1 << 5) | (1 << 12);
    runSql(systemDb(), "INSERT INTO SYSDEF (OPCODE, Reserve2, Reserve4) VALUES (100000012, 6, " +
                           std::to_string(reserve4) + ")");
    ASSERT_TRUE(m_dm->fnAccDefConnected());
    ASSERT_TRUE(m_dm->fnGetSysDef());
    EXPECT_TRUE(frameworkSettings().AutoShareTransfer);
    EXPECT_TRUE(frameworkSettings().EraDates);
    // The stored Reserve2 of 6 is read as ScreenChoice 2.
    EXPECT_EQ(m_dm->SysDef().ScreenChoice, 2);

    frameworkSettings().EraDates = false;  // switched off in the wizard
    // Writing back drops bit 9, because EraDates is now off, and bit 12, because no switch holds
    // it. Reserve4 becomes 1 + 8 + 32 = 41, and Reserve2 becomes 2.
    ASSERT_TRUE(m_dm->fnPutSysDef());
    EXPECT_EQ(querySql(systemDb(), "SELECT Reserve2 || ',' || Reserve4 FROM SYSDEF"),
              "2," + std::to_string((1 << 0) | (1 << 3) | (1 << 5)));
}

TEST_F(DataModule, OperationsJoinTheCallersTransactionOrEndTheirOwn) {
    ASSERT_TRUE(m_dm->fnAccDefConnected());
    db::Transaction& system = m_dm->IBTransactionDEF();
    // A transaction started by the caller: the operations below must run in it and leave it open.
    system.start();
    ASSERT_TRUE(m_dm->fnGetSysDef());
    ASSERT_TRUE(m_dm->SetSysIni(TSystemIniRec{30, 1, 2, 3, 4, 5, "X=1"}));
    EXPECT_TRUE(system.active());
    // The rollback undoes both the SYSDEF row that fnGetSysDef inserted and the SYSTEMINI row.
    system.rollback();
    EXPECT_EQ(querySql(systemDb(), "SELECT COUNT(*) FROM SYSDEF"), "0");
    EXPECT_EQ(m_dm->GetSysIni(30), std::nullopt);

    // With no transaction active, each call commits its own and ends it. A second call with REC 30
    // updates that row instead of adding one.
    ASSERT_TRUE(m_dm->SetSysIni(TSystemIniRec{30, 1, 2, 3, 4, 5, "X=1"}));
    EXPECT_FALSE(system.active());
    ASSERT_TRUE(m_dm->SetSysIni(TSystemIniRec{30, 9, 2, 3, 4, 5, "X=2"}));
    const auto row = m_dm->GetSysIni(30);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->RESERVE1, 9);
    EXPECT_EQ(row->SSTR, "X=2");
}

TEST_F(DataModule, AFailedSystemReadIsReportedAndEndsItsOwnTransaction) {
    ASSERT_TRUE(m_dm->fnAccDefConnected());
    // Dropping the table makes the read fail after the SYSDEF row was inserted in the same
    // transaction.
    runSql(systemDb(), "DROP TABLE SYSTEMINI");
    EXPECT_FALSE(m_dm->fnGetSysDef());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(platform::startsWith(
        messages()[0], "システム情報の取得に失敗しました。\nアプリケーションを終了します。"));
    EXPECT_FALSE(m_dm->IBTransactionDEF().active());
    EXPECT_EQ(querySql(systemDb(), "SELECT COUNT(*) FROM SYSDEF"), "0")
        << "the row it inserted went with the rollback";
}

TEST_F(DataModule, LogonRecordsAreRemovedForTheOperatorOnly) {
    // Two operators' logon rows. Only the settings' operator, 100000012, may lose its row.
    runSql(systemDb(),
           "INSERT INTO LOGONUSERLIST (OPCODE) VALUES (100000012);"
           "INSERT INTO LOGONUSERLIST (OPCODE) VALUES (100000013);");
    ASSERT_TRUE(m_dm->fnAccDefConnected());
    m_dm->DeleteLogonInfo();
    EXPECT_EQ(querySql(systemDb(), "SELECT LIST(OPCODE) FROM LOGONUSERLIST"), "100000013");
}

TEST_F(DataModule, TheEraTableComesFromTheSystemDatabaseOrIsBuiltIn) {
    ASSERT_TRUE(m_dm->fnAccDefConnected());
    // With the global table cleared and no GENGO rows, the built-in eras are installed, and the
    // first of them is expected to be 令和.
    GengoTable().clear();
    m_dm->fnGetGengo();
    ASSERT_FALSE(GengoTable().empty()) << "an empty GENGO table installs the built-in eras";
    EXPECT_EQ(GengoTable().front().Name, "令和");

    runSql(systemDb(),
           "INSERT INTO GENGO VALUES ('平成', 'H', '1989-01-08', 1989);"
           "INSERT INTO GENGO VALUES ('令和', 'R', '2019-05-01', 2019);");
    // Although 平成 was inserted first, the loaded table lists R first.
    m_dm->fnGetGengo();
    ASSERT_EQ(GengoTable().size(), 2u);
    EXPECT_EQ(GengoTable()[0].Sign, "R");
    EXPECT_EQ(GengoTable()[0].StartDate, Date{std::chrono::year{2019} / 5 / 1});
    EXPECT_EQ(GengoTable()[1].YearOffset, 1989);
    // The loaded table is the one dates are written with: an era's first
    // year is year 1.
    TWarekiRec wareki;
    DateToWareki(Date{std::chrono::year{2019} / 5 / 1}, wareki);
    // 2019-04-30 still falls in the era starting 1989-01-08: 2019 − 1989 + 1 = 31.
    EXPECT_EQ(wareki.Year, 1);
    DateToWareki(Date{std::chrono::year{2019} / 4 / 30}, wareki);
    EXPECT_EQ(wareki.Year, 31);
    // Restores the built-in global table for the tests that follow.
    InstallBuiltInEras();
}

TEST_F(DataModule, TheDataModuleServesTheReconnectionOfTheErrorReporter) {
    connectBoth();
    // The reporter sees only the IDbReconnect interface, which the module implements.
    IDbReconnect& reconnect = *m_dm;
    EXPECT_EQ(reconnect.datasetDatabaseName(), datasetDb());
    reconnect.forceCloseSystem();
    reconnect.forceCloseDataset();
    EXPECT_FALSE(reconnect.systemConnected());
    // A force-closed dataset keeps its parameters, so it can be opened again with the same ones.
    EXPECT_TRUE(reconnect.datasetHasParams());
    // The operator's logon record names the attachment that ended.
    runSql(systemDb(),
           "INSERT INTO LOGONUSERLIST (OPCODE, PCNAME, ATTACHMENTID) "
           "VALUES (100000012, 'PC-KEIRI01', 1)");
    EXPECT_TRUE(reconnect.reconnectSystem());
    // The dataset reopens without writing hmacc.ini.
    EXPECT_TRUE(reconnect.reconnectDataset());
    EXPECT_TRUE(m_dm->IBDatabaseDAT().connected());
    EXPECT_FALSE(std::filesystem::exists(platform::joinPath(datasetFolder(), "hmacc.ini")));
    EXPECT_EQ(querySql(systemDb(),
                       "SELECT COUNT(*) FROM LOGONUSERLIST L JOIN MON$ATTACHMENTS A "
                       "ON A.MON$ATTACHMENT_ID = L.ATTACHMENTID"),
              "1")
        << "the new attachment claims the logon record, so nobody takes it over";
}

TEST_F(DataModule, TimersDoTheirDeferredWorkOnceWhenTheyFire) {
    std::vector<std::string> launched;
    // The hook records each launch instead of starting a process. Returning 1 reports success.
    m_dm->ProcessLaunchHook = [&](const std::string& name, int mode, const std::string& params) {
        launched.push_back(name + "|" + std::to_string(mode) + "|" + params);
        return 1;
    };
    TSyoriKidouTimer& launch = m_dm->TimerSyoriKidou();
    EXPECT_FALSE(launch.enabled()) << "disabled until armed";
    launch.arm("HmDataSenkaku", 1, "SyoriType=3\nJyokenSet=1");
    ASSERT_TRUE(launch.enabled());
    // Firing launches once, disables the timer, and clears its name, parameters and mode.
    launch.fire();
    EXPECT_FALSE(launch.enabled());
    EXPECT_EQ(launched, std::vector<std::string>{"HmDataSenkaku|1|SyoriType=3\nJyokenSet=1"});
    EXPECT_EQ(launch.name() + launch.params(), "");
    EXPECT_EQ(launch.mode(), 0);

    std::vector<TFormCloseTimer::WindowHandle> closed;
    TFormCloseTimer& close = m_dm->TimerFormClose();
    close.setPoster([&](TFormCloseTimer::WindowHandle window) { closed.push_back(window); });
    // The handle is an arbitrary value stored in the timer's tag.
    close.arm(0x3a00007);
    close.fire();
    close.setEnabled(true);
    // Firing posts the tagged window and resets the tag to 0. A fire that finds a zero tag posts
    // nothing and leaves the timer disabled.
    close.fire();  // no window left in the tag: nothing more is posted
    EXPECT_EQ(closed, std::vector<TFormCloseTimer::WindowHandle>{0x3a00007});
    EXPECT_EQ(close.tag(), 0u);
    EXPECT_FALSE(close.enabled());

    EXPECT_EQ(m_dm->OpenProcessCountHook(), 0);
}

}  // namespace
