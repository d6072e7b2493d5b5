// The data list of the system database and the shared datasets that are
// received into a local working folder and sent back, on embedded databases
// and real files; the share is a folder that an injected mount table shows
// as a Samba share.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "data/TDM.h"
#include "data/TDataInfomation.h"
#include "data/TDataSentakuListCtl.h"
#include "platform/AtomicFile.h"
#include "platform/FrameworkSettings.h"
#include "platform/IniFile.h"
#include "platform/MountTable.h"
#include "platform/Paths.h"
#include "tests/data/DataModuleFixture.h"

using namespace rendo;
using platform::frameworkSettings;
using platform::joinPath;
using platform::MsgResult;
using rendo::test::querySql;
using rendo::test::runSql;
namespace fs = std::filesystem;

namespace {

// Every list this fixture builds sees the same mount table, so a folder under the temporary
// "share" folder resolves to the //fs/share cifs source.
class DataList : public test::DataModuleTest {
protected:
    // A failed connection stops the test here, before any list query runs against the system
    // database.
    void SetUp() override { ASSERT_TRUE(m_dm->fnAccDefConnected()); }

    platform::MountTable mounts() const {
        // One line in mountinfo layout: mount id, parent id, device, root "/", the mount point
        // (the temporary share folder), options, the "-" separator, type cifs and source
        // //fs/share. A folder m_dir/share/yamada therefore maps to //fs/share/yamada.
        return platform::MountTable::parse("90 1 0:90 / " + m_dir.file("share") +
                                           " rw - cifs //fs/share rw\n");
    }
    // Mode defaults to 0; the tests pass 1 wherever they check client/server behaviour, and the
    // third argument is true only in the share list test.
    TDataSentakuListCtl list(int mode = 0) { return {*m_dm, mode, false, mounts()}; }
    // Reduces the loaded entries to their REC numbers in list order, so one vector comparison
    // checks both which rows are listed and how they are sorted.
    std::vector<int> recs(const TDataSentakuListCtl& ctl) const {
        std::vector<int> out;
        for (const auto& entry : ctl.Entries()) {
            out.push_back(entry.REC);
        }
        return out;
    }
    // Working folder of a row under the system data folder, padded to four digits for one- and
    // two-digit numbers: rec 5 gives ".../0005", rec 12 gives ".../0012".
    std::string local(int rec) const {
        return joinPath(frameworkSettings().Sys.SysDataDir,
                        (rec < 10 ? "000" : "00") + std::to_string(rec));
    }
};

// Six DATALIST rows, five in group 10000 and one in 20000, plus two children of row 3; rows 2 and
// 5 have an empty ENTTEXT and play unused areas.
TEST_F(DataList, SortTypesFiltersAndChildren) {
    // Taken on the empty table as a baseline for the same call at the end, made with six rows.
    EXPECT_EQ(list().GetDataFolderName(1), 1) << "an empty list";
    runSql(systemDb(), R"SQL(
INSERT INTO DATALIST (REC, GROUPID, ENTTEXT, NENDO, KISHU, PASNAME, VER_MAJOR, VER_MINOR1, VER_MINOR2, DATACODE)
    VALUES (1, 10000, 'B社', 3, '2023-04-01', '/d/b', 10, 2, 0, 'C2');
INSERT INTO DATALIST (REC, GROUPID, ENTTEXT, PASNAME) VALUES (2, 10000, '', '/d/z');
INSERT INTO DATALIST (REC, GROUPID, ENTTEXT, NENDO, KISHU, PASNAME, VER_MAJOR, VER_MINOR1, VER_MINOR2, DATACODE, GASSAN)
    VALUES (3, 10000, 'A社', 5, '2022-01-01', '/d/C', 9, 5, 0, 'C3', 1);
INSERT INTO DATALIST (REC, GROUPID, ENTTEXT, NENDO, KISHU, PASNAME, VER_MAJOR, VER_MINOR1, VER_MINOR2, DATACODE, KYOYULOCK)
    VALUES (4, 10000, 'A社', 7, '2024-01-01', '/d/a', 10, 2, 1, 'C1', 1);
INSERT INTO DATALIST (REC, GROUPID, ENTTEXT, PASNAME) VALUES (5, 10000, '', '/d/y');
INSERT INTO DATALIST (REC, GROUPID, ENTTEXT, PASNAME) VALUES (6, 20000, 'other group', '/e');
INSERT INTO CHILD_DATALIST (REC, ROWNO, GROUPID, ENTTEXT, PASNAME) VALUES (3, 2, 10000, 'c2', '/d/C/k2');
INSERT INTO CHILD_DATALIST (REC, ROWNO, GROUPID, ENTTEXT, PASNAME) VALUES (3, 1, 10000, 'c1', '/d/C/k1');
)SQL");
    // Each case pins the REC order of one built-in sort type. In every type except 1 the empty
    // rows 2 and 5 come after the named rows 1, 3 and 4. A descending flag is not a plain
    // reversal: type 2 gives 4,3,1,2,5 ascending but 1,4,3,5,2 descending. Row 6 of group 20000 is
    // in no expected list.
    struct Case {
        int sortType;
        bool descending;
        std::vector<int> expected;
    } const cases[] = {
        {1, false, {1, 2, 3, 4, 5}}, {1, true, {5, 4, 3, 2, 1}},  {2, false, {4, 3, 1, 2, 5}},
        {2, true, {1, 4, 3, 5, 2}},  {3, false, {1, 3, 4, 2, 5}}, {4, false, {3, 1, 4, 2, 5}},
        {5, false, {4, 1, 3, 5, 2}}, {6, false, {3, 1, 4, 2, 5}}, {7, false, {4, 1, 3, 2, 5}},
        {7, true, {3, 1, 4, 5, 2}},
    };
    // One control serves all cases; the exact comparisons show that each Execute replaces the
    // entries rather than adding to them.
    TDataSentakuListCtl ctl = list();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sort " << c.sortType << (c.descending ? " desc" : ""));
        ASSERT_TRUE(ctl.Execute(false, c.sortType, {}, c.descending));
        EXPECT_EQ(recs(ctl), c.expected);
    }
    // Sort type 0 takes the caller's order text: NENDO descending gives 4 (7), 3 (5), 1 (3), and
    // REC orders the two rows that have no NENDO, 2 before 5.
    ASSERT_TRUE(ctl.Execute(false, 0, "NENDO DESC, REC", false));
    EXPECT_EQ(recs(ctl), (std::vector<int>{4, 3, 1, 2, 5})) << "the caller's order";
    // In that order index 1 is REC 3, the only row with children.
    const auto& parent = ctl.Entries()[1];
    ASSERT_EQ(parent.Children.size(), 2u);
    // Children come in ROWNO order, not insertion order: 'c1' (ROWNO 1) was inserted after 'c2'.
    EXPECT_EQ(parent.Children[0].ENTTEXT, "c1");
    EXPECT_EQ(parent.Children[1].ROWNO, 2);
    // PeriodText begins with KISHU in yyyy/mm/dd form; only those first ten characters are
    // checked.
    EXPECT_EQ(parent.PeriodText.substr(0, 10), "2022/01/01");

    // Filters stay on the control across Execute calls until they are changed. Name 1 with the
    // first Execute argument true leaves out the empty rows and also row 4, the one row with
    // KYOYULOCK 1.
    ctl.ListFilters().Name = 1;
    ASSERT_TRUE(ctl.Execute(true, 1, {}, false));
    EXPECT_EQ(recs(ctl), (std::vector<int>{1, 3})) << "named rows not received here";
    ctl.ListFilters().Name = 2;
    // Name 2 keeps only the rows with an empty ENTTEXT.
    ASSERT_TRUE(ctl.Execute(false, 3, {}, false));
    EXPECT_EQ(recs(ctl), (std::vector<int>{2, 5})) << "empty areas only";
    // Replaces all three filter fields at once; with these values only row 3 is left.
    ctl.ListFilters() = {0, 5, ""};
    ASSERT_TRUE(ctl.Execute(false, 1, {}, false));
    EXPECT_EQ(recs(ctl), (std::vector<int>{3}));
    // A fresh mode-1 control has default filters, and with the first argument true it still lists
    // all five group rows, row 4 included.
    TDataSentakuListCtl server = list(1);
    ASSERT_TRUE(server.Execute(true, 1, {}, false));
    EXPECT_EQ(recs(server).size(), 5u) << "client/server lists received rows too";

    // Checked before the refused orders below.
    EXPECT_TRUE(messages().empty());
    // An order text carrying a second statement or a subquery is refused with false. The checks
    // that follow show the earlier entries kept and no row removed.
    EXPECT_FALSE(ctl.Execute(false, 0, "REC; DELETE FROM DATALIST", false));
    EXPECT_FALSE(ctl.Execute(false, 0, "(SELECT 1)", false));
    EXPECT_EQ(recs(ctl), (std::vector<int>{3})) << "a refused order leaves the list";
    EXPECT_EQ(querySql(systemDb(), "SELECT COUNT(*) FROM DATALIST"), "6");
    // With six rows, the call that gave 1 on the empty table gives 6.
    EXPECT_EQ(list().GetDataFolderName(1), 6);
}

// DataListCnt 3 makes rows 1 to 3 the regular rows and 4, 5 and 7 the rows above them. Rows 1 and
// 4 share the folder "/p", so a delete by folder shows which kind goes.
TEST_F(DataList, RecordsAreWrittenReadAndDeletedAboveTheRegularRowsOnly) {
    frameworkSettings().DataListCnt = 3;
    TDataSentakuListCtl ctl = list();
    TDataListRec rec;
    rec.REC = 4;
    rec.PASNAME = "/p";
    rec.ENTTEXT = "四";
    rec.SHOUGOU = "四商店";
    rec.KISHU = Date{std::chrono::year{2024}, std::chrono::month{1}, std::chrono::day{1}};
    // One record is reused, so all four rows share ENTTEXT, SHOUGOU and KISHU; only REC and
    // PASNAME change per insert.
    for (const int number : {1, 4, 5, 7}) {
        rec.REC = number;
        rec.PASNAME = number == 1 || number == 4 ? "/p" : "/q" + std::to_string(number);
        ASSERT_TRUE(ctl.InsertDataListRecord(rec));
    }
    // Each child goes through the same call twice: the first call inserts ROWNO 1 and the second
    // updates it with ENTTEXT.
    for (const int number : {4, 7}) {
        TDataListRec child;
        child.REC = number;
        child.ROWNO = 1;
        child.GASSAN = 10;
        child.PASNAME = "/child" + std::to_string(number);
        ASSERT_TRUE(ctl.UpdateDataListChildRecord(child)) << "inserted when missing";
        child.ENTTEXT = "子";
        ASSERT_TRUE(ctl.UpdateDataListChildRecord(child)) << "updated when there";
    }
    TDataListRec read;
    read.REC = 7;
    read.ROWNO = 1;
    // The child is found by its REC and ROWNO pair.
    ASSERT_TRUE(ctl.GetDataListChildRecord(read));
    EXPECT_EQ(read.ENTTEXT, "子");
    read = {};
    read.REC = 4;
    // Mode 0 looks the row up by REC, and the row's PASNAME comes back in LocalPath.
    ASSERT_TRUE(ctl.GetDataListRecord(0, read, true));
    EXPECT_EQ(read.SHOUGOU, "四商店");
    EXPECT_EQ(read.LocalPath, "/p");
    read = {};
    read.LocalPath = "/q5";
    // Mode 1 looks the row up by LocalPath and fills in REC.
    ASSERT_TRUE(ctl.GetDataListRecord(1, read, true));
    EXPECT_EQ(read.REC, 5);

    TDataListRec gone;
    gone.PASNAME = "/p";
    // Deleting by folder "/p" removes row 4 and its child but keeps regular row 1, which names the
    // same folder.
    ASSERT_TRUE(ctl.DeleteDataListRecord(gone));
    EXPECT_EQ(querySql(systemDb(), "SELECT LIST(REC) FROM (SELECT REC FROM DATALIST ORDER BY REC)"),
              "1,5,7")
        << "row 1 is a regular row; stand-alone numbers stay";
    EXPECT_EQ(querySql(systemDb(), "SELECT LIST(REC) FROM CHILD_DATALIST"), "7");

    // Client/server closes the gaps above the regular rows; children move along.
    gone.PASNAME = "/q5";
    // In client/server mode, removing row 5 renumbers row 7 to 4 and carries its child along, so
    // PASNAME "/child7" now sits under REC 4.
    ASSERT_TRUE(list(1).DeleteDataListRecord(gone));
    EXPECT_EQ(querySql(systemDb(), "SELECT LIST(REC) FROM (SELECT REC FROM DATALIST ORDER BY REC)"),
              "1,4");
    EXPECT_EQ(querySql(systemDb(), "SELECT REC || PASNAME FROM CHILD_DATALIST"), "4/child7");

    // Client/server writes a row only while the number still names that folder.
    read = {};
    read.REC = 4;
    // Reads the row now numbered 4, whose folder is "/q7".
    ASSERT_TRUE(ctl.GetDataListRecord(0, read, true));
    read.PASNAME = "/somewhere-else";
    read.ENTTEXT = "changed";
    // The call reports success, but "/somewhere-else" is not the folder stored under number 4, so
    // nothing is written.
    EXPECT_TRUE(list(1).UpdateDataListRecord(read));
    EXPECT_EQ(querySql(systemDb(), "SELECT ENTTEXT FROM DATALIST WHERE REC=4"), "四");
    read.PASNAME = "/Q7";
    // The folder comparison ignores case: "/Q7" matches the stored "/q7" and the new ENTTEXT is
    // written.
    EXPECT_TRUE(list(1).UpdateDataListRecord(read)) << "the same folder in another case";
    EXPECT_EQ(querySql(systemDb(), "SELECT ENTTEXT FROM DATALIST WHERE REC=4"), "changed");
    // An emptied area keeps no children.
    read.SHOUGOU.clear();
    read.KISHU = read.KIMATU = kNoDate;
    // An empty SHOUGOU with no KISHU and no KIMATU marks an emptied area, and the stand-alone
    // update then removes the row's children.
    EXPECT_TRUE(ctl.UpdateDataListRecord(read));
    EXPECT_EQ(querySql(systemDb(), "SELECT COUNT(*) FROM CHILD_DATALIST"), "0");
    read.REC = 0;
    // REC 0 names no row, so the update is refused.
    EXPECT_FALSE(ctl.UpdateDataListRecord(read));
    // The lookup ignores case, so "/q7" finds the stored "/Q7"; the removed row's "/q5" is no
    // longer found.
    EXPECT_TRUE(ctl.IsDataPathToroku("/q7"));
    EXPECT_FALSE(ctl.IsDataPathToroku("/q5"));
    // A trailing separator is ignored as well.
    EXPECT_EQ(ctl.FindRecByPath("/Q7/"), 4);
    EXPECT_TRUE(messages().empty());
}

// Row 12 is a shared row whose PASNAME uses backslashes and a trailing separator; row 1 is a plain
// local dataset.
TEST_F(DataList, LocalWorkingFoldersConvertToTheirShares) {
    runSql(systemDb(),
           "INSERT INTO DATALIST (REC, GROUPID, PASNAME, NETDRIVE, KYOYULOCK) VALUES "
           "(12, 10000, '\\\\fs\\share\\kojin\\', 1, 1);"
           "INSERT INTO DATALIST (REC, GROUPID, PASNAME) VALUES (1, 10000, '" +
               datasetFolder() + "');");
    // Each case gives a path and the expected share, KYOYULOCK and NETDRIVE. A path at or under
    // row 12's working folder becomes that row's share in forward-slash form with the row's flags.
    // A path inside the mounted folder that no row names becomes its cifs source with 0,0. Other
    // paths come back unchanged.
    struct Case {
        std::string path;
        std::string share;
        int kyoyuLock, netDrive;
    } const cases[] = {
        {local(12) + "/ABC", "//fs/share/kojin/ABC", 1, 1},
        {local(12), "//fs/share/kojin", 1, 1},
        {datasetFolder(), datasetFolder(), 0, 0},
        {m_dir.file("share/kojin"), "//fs/share/kojin", 0, 0},
        {m_dir.file("elsewhere"), m_dir.file("elsewhere"), 0, 0},
    };
    TDataSentakuListCtl ctl = list();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Outputs start at values no case expects, which proves each one is written.
        std::string share = "?";
        int lock = -1, drive = -1;
        ASSERT_TRUE(ctl.ConvLocalPathToSharePath(c.path, share, lock, drive));
        EXPECT_EQ(share, c.share);
        EXPECT_EQ(lock, c.kyoyuLock);
        EXPECT_EQ(drive, c.netDrive);
    }
    std::string share;
    int lock = 0, drive = 0;
    // An empty path is refused.
    EXPECT_FALSE(ctl.ConvLocalPathToSharePath("", share, lock, drive));
    // Mode 1 hands the working folder back unchanged and reports drive 0.
    EXPECT_TRUE(list(1).ConvLocalPathToSharePath(local(12), share, lock, drive));
    EXPECT_EQ(share, local(12)) << "client/server keeps the path";
    EXPECT_EQ(drive, 0);

    TDataListRec row;
    row.REC = 12;
    // For a shared row the record's LocalPath is the working folder, not the share named in
    // PASNAME.
    ASSERT_TRUE(ctl.GetDataListRecord(0, row, true));
    EXPECT_EQ(row.LocalPath, local(12)) << "a shared row is worked on under the data folder";
    EXPECT_EQ(row.NETDRIVE, 1);
}

// SERVERDATALIST rows are keyed by drive letter. Rows 1 and 4 are placeholders with NENDO 0, one
// named '空き領域' and one unnamed; row 5 is on drive T.
TEST_F(DataList, TheShareListShowsOneDriveWithPlaceholdersLast) {
    runSql(systemDb(), R"SQL(
INSERT INTO SERVERDATALIST (DRIVELETTER, REC, GROUPID, ENTTEXT, NENDO, PASNAME) VALUES ('S', 1, 10000, '空き領域', 0, 'S:/a');
INSERT INTO SERVERDATALIST (DRIVELETTER, REC, GROUPID, ENTTEXT, NENDO, PASNAME) VALUES ('S', 2, 10000, '山田', 6, 'S:/d');
INSERT INTO SERVERDATALIST (DRIVELETTER, REC, GROUPID, ENTTEXT, NENDO, PASNAME) VALUES ('S', 3, 10000, '佐藤', 5, 'S:/c');
INSERT INTO SERVERDATALIST (DRIVELETTER, REC, GROUPID, ENTTEXT, NENDO, PASNAME) VALUES ('S', 4, 10000, '', 0, 'S:/b');
INSERT INTO SERVERDATALIST (DRIVELETTER, REC, GROUPID, ENTTEXT, NENDO, PASNAME) VALUES ('T', 5, 10000, '他', 1, 'T:/x');
)SQL");
    TDataSentakuListCtl ctl(*m_dm, 0, true, mounts());
    // Only drive S rows are listed. Sort type 3 puts the named rows by NENDO, 3 (5) before 2 (6),
    // then the placeholders by folder, row 1 (S:/a) before row 4 (S:/b).
    ASSERT_TRUE(ctl.ServerExecute("S:/", 3, false));
    EXPECT_EQ(recs(ctl), (std::vector<int>{3, 2, 1, 4})) << "by NENDO, then placeholders by folder";
    // Sort 5 descending lists row 2 before row 3, then the placeholders in reverse folder order:
    // row 4 (S:/b), then row 1 (S:/a).
    ASSERT_TRUE(ctl.ServerExecute("S:/", 5, true));
    EXPECT_EQ(recs(ctl), (std::vector<int>{2, 3, 4, 1}));

    TDataListRec child;
    child.REC = 2;
    child.ROWNO = 1;
    child.GASSAN = 10;
    child.PASNAME = "S:/d/k1";
    // Adds ROWNO 1 under row 2 in the drive S child table.
    ASSERT_TRUE(ctl.UpdateServerDataListChildRecord("S", child));
    ASSERT_TRUE(ctl.ServerExecute("S:/", 1, false));
    // Even in sort type 1 the placeholders go last, so row 2 comes first and carries the child
    // just written.
    ASSERT_EQ(ctl.Entries()[0].Children.size(), 1u) << "REC 2 first by number";
    ASSERT_TRUE(ctl.DeleteServerDataListChildRecord("S", child));
    // A copy of the loaded entry, changed only in ENTTEXT, is written back under REC 2.
    TDataListRec row = ctl.Entries()[0];
    row.ENTTEXT = "山田（新）";
    ASSERT_TRUE(ctl.UpdateServerDataListRecord("S", row));
    EXPECT_EQ(querySql(systemDb(), "SELECT ENTTEXT FROM SERVERDATALIST WHERE REC=2"), "山田（新）");
    EXPECT_EQ(querySql(systemDb(), "SELECT COUNT(*) FROM CHILD_SERVERDATALIST"), "0");
    // A control built for the share list still runs the plain data list query.
    EXPECT_TRUE(ctl.Execute(false, 1, {}, false)) << "a share list is not the data list";
    EXPECT_TRUE(messages().empty());
}

// ---- shared data ----

class SharedData : public DataList {
protected:
    // Each shared-data test starts with a share folder "yamada" holding a dataset at STATUS 1 and
    // SHARE_STATUS 1. System row 5 points at its cifs name with NETDRIVE 1 and an old ENTTEXT that
    // a receive replaces.
    void SetUp() override {
        DataList::SetUp();
        m_share = m_dir.file("share/yamada");
        makeDataset(m_share, "山田商店");
        writeInfo(m_share, 1, 1);
        runSql(systemDb(),
               "INSERT INTO DATALIST (REC, GROUPID, PASNAME, ENTTEXT, NETDRIVE) VALUES "
               "(5, 10000, '//fs/share/yamada', '古い名前', 1);");
    }
    // SHOUGOU is the value the tests read to tell one copy of a dataset from another.
    static void makeDataset(const std::string& folder, const std::string& shougou) {
        const std::string db = joinPath(folder, "hmacc.fdb");
        test::copyDatasetDatabase(db);
        test::fillIndividualDataset(db);
        runSql(db, "UPDATE ACCDEF1 SET SHOUGOU='" + shougou + "';");
    }
    // All four keys are written in one update call; DATALISTNAME and SHOUGOU are what a receive
    // carries into the system row.
    static void writeInfo(const std::string& folder, int status, int shareStatus) {
        platform::IniFile ini(joinPath(folder, "hmacc.ini"));
        ini.update([&] {
            ini.writeString("DATASTS", "STATUS", std::to_string(status));
            ini.writeString("DATASTS", "SHARE_STATUS", std::to_string(shareStatus));
            ini.writeString("DATAINFO", "DATALISTNAME", "山田 2023");
            ini.writeString("DATAINFO", "SHOUGOU", "山田商店");
        });
    }
    static std::string shougou(const std::string& folder) {
        return querySql(joinPath(folder, "hmacc.fdb"), "SELECT SHOUGOU FROM ACCDEF1");
    }
    // Returns -1 for a missing key, so an absent key can never pass as 0, 1 or 2.
    static int info(const std::string& folder, const char* key) {
        return platform::IniFile(joinPath(folder, "hmacc.ini")).readInteger("DATASTS", key, -1);
    }
    // True when any file in the folder starts with ".rendo-copy". The error_code overload makes a
    // missing folder count as having none instead of throwing.
    static bool leftovers(const std::string& folder) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            if (entry.path().filename().string().starts_with(".rendo-copy")) {
                return true;
            }
        }
        return false;
    }
    std::string kyoyuLock() const {
        return querySql(systemDb(), "SELECT KYOYULOCK FROM DATALIST WHERE REC=5");
    }
    // Builds the share record from row 5's working folder. A result other than 1 fails the test,
    // but the record is still returned.
    TDataSentakuRec prepared() {
        TDataSentakuRec rec;
        EXPECT_EQ(m_list.PrepareShareRecord(local(5), rec), 1);
        return rec;
    }

    std::string m_share;
    // Built with mode 0 when the fixture object is constructed; every shared-data test drives this
    // one control.
    TDataSentakuListCtl m_list = list();
};

TEST_F(SharedData, ADatasetIsReceivedWorkedOnAndSentBackWhole) {
    TDataSentakuRec rec = prepared();
    // The record pairs the share named in row 5 with the working folder local(5).
    EXPECT_EQ(rec.PASNAME, "//fs/share/yamada");
    EXPECT_EQ(rec.LocalPath, local(5));
    EXPECT_EQ(rec.NETDRIVE, 1);

    // The second argument false allows message boxes; true runs quietly.
    ASSERT_EQ(m_list.ReceiveSharedData(rec, false), 1);
    EXPECT_EQ(shougou(local(5)), "山田商店");
    // After the receive the local copy is marked out (SHARE_STATUS 2) with an operator code. The
    // share's own ini also says 2, while STATUS is back to 1.
    EXPECT_EQ(info(local(5), "SHARE_STATUS"), 2);
    EXPECT_EQ(info(local(5), "SHARE_OPCODE"), 100000012);
    EXPECT_EQ(info(local(5), "STATUS"), 1);
    EXPECT_EQ(info(m_share, "STATUS"), 1) << "not left in transfer";
    EXPECT_EQ(info(m_share, "SHARE_STATUS"), 2);
    EXPECT_EQ(kyoyuLock(), "1");
    // The row's ENTTEXT now comes from the share ini's DATALISTNAME.
    EXPECT_EQ(querySql(systemDb(), "SELECT ENTTEXT FROM DATALIST WHERE REC=5"), "山田 2023");

    // The wizard works on the local copy.
    ASSERT_TRUE(m_dm->fnAccDatConnected({}, local(5), true));
    // A row update between the wizard's connect and close on the local copy.
    runSql(systemDb(), "UPDATE DATALIST SET ENTTEXT=ENTTEXT WHERE REC=5;");
    m_dm->fnAccDatClose(local(5), true, true);
    runSql(joinPath(local(5), "hmacc.fdb"), "UPDATE ACCDEF1 SET SHOUGOU='山田商店（新）';");

    // Receiving again is refused: the share is out, and the local work stays.
    TDataSentakuRec again = prepared();
    // A second receive while this installation holds the data returns -1 with one box, and the
    // local edits survive.
    EXPECT_EQ(m_list.ReceiveSharedData(again, false), -1);
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].caption, "選択データの状態");
    EXPECT_NE(messages()[0].find("共有データは現在使用されています。"), std::string::npos);
    EXPECT_EQ(shougou(local(5)), "山田商店（新）");

    rec = prepared();
    // Sending back copies the local dataset onto the share, returns both inis to SHARE_STATUS 1
    // and clears KYOYULOCK; no ".rendo-copy" files stay on either side.
    ASSERT_EQ(m_list.SendSharedData(rec, false), 1);
    EXPECT_EQ(shougou(m_share), "山田商店（新）");
    EXPECT_EQ(info(m_share, "SHARE_STATUS"), 1);
    EXPECT_EQ(info(local(5), "SHARE_STATUS"), 1);
    EXPECT_EQ(info(m_share, "STATUS"), 1);
    EXPECT_EQ(kyoyuLock(), "0");
    EXPECT_FALSE(leftovers(m_share));
    EXPECT_FALSE(leftovers(local(5)));
    // Still only the refusal box from before; the send showed nothing.
    EXPECT_EQ(messages().size(), 1u);
}

TEST_F(SharedData, ACopyInterruptedHalfWayLeavesBothSidesUsable) {
    // An older local copy, and a share whose last file cannot be read (as
    // when the share goes away in the middle of the copy).
    makeDataset(local(5), "古い控え");
    writeInfo(local(5), 1, 1);
    const std::string broken = joinPath(m_share, "hmacc.zzz");
    // A symlink to a missing target shows up in the folder listing but cannot be opened, so
    // copying that file fails.
    fs::create_symlink(m_dir.file("vanished"), broken);

    TDataSentakuRec rec = prepared();
    // A quiet receive returns 0 and shows nothing; the non-quiet one also returns 0, with one
    // failure message.
    EXPECT_EQ(m_list.ReceiveSharedData(rec, true), 0);
    EXPECT_TRUE(messages().empty()) << "quiet";
    EXPECT_EQ(m_list.ReceiveSharedData(rec, false), 0);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(messages()[0].starts_with("共有データの取得に失敗しました。")) << messages()[0];
    // The failed copy left the older local copy whole and wrote no leftovers; the share was never
    // marked out and the lock stayed 0.
    EXPECT_EQ(shougou(local(5)), "古い控え") << "the local files are as they were";
    EXPECT_EQ(shougou(m_share), "山田商店");
    EXPECT_EQ(info(m_share, "STATUS"), 1) << "never left in transfer";
    EXPECT_EQ(info(m_share, "SHARE_STATUS"), 1);
    EXPECT_EQ(kyoyuLock(), "0");
    EXPECT_FALSE(leftovers(local(5)));

    fs::remove(broken);
    // With the link gone the same receive succeeds, so the failure left nothing behind that blocks
    // a retry.
    ASSERT_EQ(m_list.ReceiveSharedData(rec, true), 1);
    runSql(joinPath(local(5), "hmacc.fdb"), "UPDATE ACCDEF1 SET SHOUGOU='送る前';");
    // Now the unreadable file is on the local side, so the send fails partway.
    fs::create_symlink(m_dir.file("vanished"), joinPath(local(5), "hmacc.zzz"));
    m_messages.clear();
    rec = prepared();
    EXPECT_EQ(m_list.SendSharedData(rec, true), 0);
    EXPECT_EQ(shougou(m_share), "山田商店") << "the share keeps its previous files";
    EXPECT_EQ(shougou(local(5)), "送る前");
    EXPECT_EQ(info(m_share, "STATUS"), 1);
    // A failed send keeps the hold: share and local both stay at 2 and the lock at 1, so the local
    // work can be sent again.
    EXPECT_EQ(info(m_share, "SHARE_STATUS"), 2) << "still out";
    EXPECT_EQ(info(local(5), "SHARE_STATUS"), 2) << "the local work still counts";
    EXPECT_EQ(kyoyuLock(), "1");
    EXPECT_FALSE(leftovers(m_share));
    EXPECT_TRUE(messages().empty());

    fs::remove(joinPath(local(5), "hmacc.zzz"));
    rec = prepared();
    // With the link removed the same send succeeds and the share takes the local SHOUGOU.
    EXPECT_EQ(m_list.SendSharedData(rec, true), 1);
    EXPECT_EQ(shougou(m_share), "送る前");
}

TEST_F(SharedData, DamagedMissingAndBusySharesAreNotCopied) {
    // A share ini with STATUS 10 is refused as damaged: -1 quiet or not, with one message naming
    // the folder only when not quiet.
    writeInfo(m_share, 10, 1);
    TDataSentakuRec rec = prepared();
    EXPECT_EQ(m_list.ReceiveSharedData(rec, true), -1);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(m_list.ReceiveSharedData(rec, false), -1);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("【データフォルダ】//fs/share/yamada"), std::string::npos);
    EXPECT_NE(messages()[0].find("共有サーバー上のデータが破損しているため"), std::string::npos);
    // No local dataset is created for a refused share.
    EXPECT_FALSE(fs::exists(joinPath(local(5), "hmacc.fdb")));
    // Called directly with mode 0 and the same mounts, the copy returns -1 when quiet and throws
    // instead of showing a box otherwise.
    TDataInfomation direct(0, mounts());
    EXPECT_EQ(direct.CopyFromShare("//fs/share/yamada", local(5), true), -1);
    EXPECT_THROW(direct.CopyFromShare("//fs/share/yamada", local(5), false), std::exception);

    m_messages.clear();
    // A share folder that does not exist under the mount returns 0, with a message naming the
    // path; the quiet call adds none.
    runSql(systemDb(), "UPDATE DATALIST SET PASNAME='//fs/share/gone' WHERE REC=5;");
    rec = prepared();
    EXPECT_EQ(m_list.ReceiveSharedData(rec, false), 0);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("【共有データパス】//fs/share/gone"), std::string::npos);
    EXPECT_EQ(m_list.ReceiveSharedData(rec, true), 0);
    EXPECT_EQ(messages().size(), 1u);

    // Sending back to a share that is not mounted makes nothing anywhere
    // else; an area deleted inside a share that is there is made again.
    makeDataset(local(5), "手元");
    // The local copy is marked out (2), ready to be sent.
    writeInfo(local(5), 1, 2);
    runSql(systemDb(), "UPDATE DATALIST SET PASNAME='//fs/other/gone' WHERE REC=5;");
    rec = prepared();
    // //fs/other is not in the mount table, so the send returns 0, nothing is made at the plain
    // path, and the local copy stays at 2.
    EXPECT_EQ(m_list.SendSharedData(rec, true), 0);
    EXPECT_FALSE(fs::exists("/fs/other/gone"));
    EXPECT_EQ(info(local(5), "SHARE_STATUS"), 2);
    runSql(systemDb(), "UPDATE DATALIST SET PASNAME='//fs/share/again' WHERE REC=5;");
    rec = prepared();
    m_messages.clear();
    // //fs/share/again is under the mounted share but missing. The send creates the folder, copies
    // into it, returns 1 and shows exactly this notice.
    EXPECT_EQ(m_list.SendSharedData(rec, false), 1);
    EXPECT_EQ(shougou(m_dir.file("share/again")), "手元");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0],
              "共有サーバー上のデータ領域が削除された可能性があります。\n"
              "現在の領域設定情報でデータ領域を作成します。");
}

TEST_F(SharedData, LocalWorkThatWasNotSentBackIsOverwrittenOnlyWhenTheUserSaysSo) {
    // Local edits marked out (2) while the share is at 1: work that was never sent back.
    makeDataset(local(5), "手元の変更");
    writeInfo(local(5), 1, 2);
    TDataSentakuRec rec = prepared();
    // A quiet receive refuses with -1 without asking anything.
    EXPECT_EQ(m_list.ReceiveSharedData(rec, true), -1) << "quiet never overwrites";
    // The answer is queued for the next question. No keeps the local work and the share state.
    m_messages.answer(MsgResult::No);
    EXPECT_EQ(m_list.ReceiveSharedData(rec, false), -1);
    ASSERT_EQ(messages().size(), 1u) << "the question only; no state box after No";
    EXPECT_EQ(shougou(local(5)), "手元の変更");
    EXPECT_EQ(info(m_share, "SHARE_STATUS"), 1);
    // Yes lets the share's copy overwrite the local one, and the receive returns 1.
    m_messages.answer(MsgResult::Yes);
    EXPECT_EQ(m_list.ReceiveSharedData(rec, false), 1);
    EXPECT_EQ(shougou(local(5)), "山田商店");
}

TEST_F(SharedData, AConsolidatedDatasetTravelsWithItsChildren) {
    // GASSAN 1 makes the receive take the child folders too; k2 is created before k1 here.
    runSql(systemDb(), "UPDATE DATALIST SET GASSAN=1 WHERE REC=5;");
    for (const char* name : {"k2", "k1"}) {
        makeDataset(joinPath(m_share, name), std::string("子") + name);
        writeInfo(joinPath(m_share, name), 1, 1);
    }
    TDataSentakuRec rec = prepared();
    ASSERT_EQ(m_list.ReceiveSharedData(rec, true), 1);
    // Children are listed by folder name, k1 first, each with its share path and a working folder
    // under the parent's.
    ASSERT_EQ(rec.Children.size(), 2u);
    EXPECT_EQ(rec.Children[0].PASNAME, "//fs/share/yamada/k1");
    EXPECT_EQ(rec.Children[0].LocalPath, local(5) + "/k1");
    EXPECT_EQ(shougou(local(5) + "/k2"), "子k2");
    // Each received child gets a CHILD_DATALIST row: ROWNO 1 and 2, GASSAN 10 and KYOYULOCK 1.
    EXPECT_EQ(querySql(systemDb(),
                       "SELECT LIST(ROWNO || ':' || GASSAN || ':' || KYOYULOCK) FROM "
                       "(SELECT * FROM CHILD_DATALIST ORDER BY ROWNO)"),
              "1:10:1,2:10:1");

    // Only the children received here go back; a child folder that appeared
    // on the share meanwhile is the share's and stays.
    makeDataset(joinPath(m_share, "k3"), "子k3");
    runSql(joinPath(local(5), "k1/hmacc.fdb"), "UPDATE ACCDEF1 SET SHOUGOU='子k1（新）';");
    // k3 appeared after the receive, so it is not one of the children to send.
    rec = prepared();
    // The send writes back k1, leaves k3 untouched, keeps k2 on the share at SHARE_STATUS 1, and
    // clears both child locks.
    ASSERT_EQ(m_list.SendSharedData(rec, true), 1);
    EXPECT_EQ(shougou(joinPath(m_share, "k1")), "子k1（新）");
    EXPECT_EQ(shougou(joinPath(m_share, "k3")), "子k3");
    EXPECT_TRUE(fs::exists(joinPath(m_share, "k2/hmacc.fdb")));
    EXPECT_EQ(info(joinPath(m_share, "k2"), "SHARE_STATUS"), 1);
    EXPECT_EQ(querySql(systemDb(), "SELECT LIST(KYOYULOCK) FROM CHILD_DATALIST"), "0,0");
    EXPECT_TRUE(messages().empty());
}

// A consolidated share of three children for the cases below.
class ConsolidatedShare : public SharedData {
protected:
    // Row 5 is consolidated, with k1, k2 and k3 all at STATUS 1 and SHARE_STATUS 1.
    void SetUp() override {
        SharedData::SetUp();
        runSql(systemDb(), "UPDATE DATALIST SET GASSAN=1 WHERE REC=5;");
        for (const char* name : {"k1", "k2", "k3"}) {
            makeDataset(child(name), std::string("子") + name);
            writeInfo(child(name), 1, 1);
        }
    }
    std::string child(const char* name) const { return joinPath(m_share, name); }
    std::string localChild(const char* name) const { return joinPath(local(5), name); }
    // Child KYOYULOCK values in ROWNO order, such as "1,0,0".
    std::string childLocks() const {
        return querySql(
            systemDb(),
            "SELECT LIST(KYOYULOCK) FROM (SELECT * FROM CHILD_DATALIST ORDER BY ROWNO)");
    }
};

TEST_F(ConsolidatedShare, AReceiveThatStoppedAtTheSecondChildSendsBackOnlyTheFirst) {
    // The second child cannot be read whole, as when the share goes away
    // in the middle of the copy: the receive stops there.
    fs::create_symlink(m_dir.file("vanished"), joinPath(child("k2"), "hmacc.zzz"));
    // The unreadable file in k2 stops the receive there. It still returns 1 with the parent and k1
    // held, and k3 is never copied.
    TDataSentakuRec rec = prepared();
    ASSERT_EQ(m_list.ReceiveSharedData(rec, true), 1);
    EXPECT_EQ(childLocks(), "1,0,0");
    EXPECT_FALSE(fs::exists(joinPath(localChild("k3"), "hmacc.fdb"))) << "never reached";

    runSql(joinPath(localChild("k1"), "hmacc.fdb"), "UPDATE ACCDEF1 SET SHOUGOU='子k1（新）';");
    rec = prepared();
    // Only k1 goes back; the share's k2 and k3 keep their data.
    ASSERT_EQ(m_list.SendSharedData(rec, true), 1);
    EXPECT_EQ(shougou(child("k1")), "子k1（新）");
    EXPECT_EQ(shougou(child("k2")), "子k2") << "the share's only copy stays";
    EXPECT_EQ(shougou(child("k3")), "子k3") << "the share's only copy stays";
    EXPECT_EQ(info(child("k1"), "SHARE_STATUS"), 1);
    EXPECT_EQ(childLocks(), "0,0,0");
}

TEST_F(ConsolidatedShare, AChildHeldElsewhereIsNeverSentBackNorReleased) {
    // k2 is marked on the share as held by another operator code.
    platform::IniFile held(joinPath(child("k2"), "hmacc.ini"));
    held.update([&] {
        held.writeString("DATASTS", "SHARE_STATUS", "2");
        held.writeString("DATASTS", "SHARE_OPCODE", "100000077");
        held.writeString("DATASTS", "SHARE_OPERATOR", "別の担当");
    });
    TDataSentakuRec rec = prepared();
    // The receive still returns 1 and copies k2 to look at, but only k1 is held here.
    ASSERT_EQ(m_list.ReceiveSharedData(rec, true), 1);
    EXPECT_EQ(shougou(localChild("k2")), "子k2") << "a copy to look at";
    EXPECT_EQ(childLocks(), "1,0,0");

    // Whatever happens to the copy to look at, the share's child is the
    // other installation's.
    runSql(joinPath(localChild("k2"), "hmacc.fdb"), "UPDATE ACCDEF1 SET SHOUGOU='見ただけ';");
    rec = prepared();
    // The send leaves k2's data, SHARE_STATUS and operator code on the share as they were.
    ASSERT_EQ(m_list.SendSharedData(rec, true), 1);
    EXPECT_EQ(shougou(child("k2")), "子k2");
    EXPECT_EQ(info(child("k2"), "SHARE_STATUS"), 2);
    EXPECT_EQ(info(child("k2"), "SHARE_OPCODE"), 100000077);
    EXPECT_EQ(shougou(child("k3")), "子k3");
}

TEST_F(ConsolidatedShare, AChildThatCannotGoBackKeepsTheWholeHeldHere) {
    TDataSentakuRec rec = prepared();
    ASSERT_EQ(m_list.ReceiveSharedData(rec, true), 1);
    // All three children are held here.
    EXPECT_EQ(childLocks(), "1,1,1");
    runSql(joinPath(localChild("k2"), "hmacc.fdb"), "UPDATE ACCDEF1 SET SHOUGOU='子k2（新）';");
    const std::string broken = joinPath(localChild("k2"), "hmacc.zzz");
    fs::create_symlink(m_dir.file("vanished"), broken);
    rec = prepared();
    // k2's unreadable file stops the send at k2: it returns 0, k1 is sent and released, and k2, k3
    // and the parent stay held.
    EXPECT_EQ(m_list.SendSharedData(rec, true), 0);
    EXPECT_EQ(kyoyuLock(), "1") << "the parent is still held here";
    EXPECT_EQ(info(m_share, "SHARE_STATUS"), 2);
    EXPECT_EQ(childLocks(), "0,1,1");

    fs::remove(broken);
    rec = prepared();
    // The retry sends the rest and releases every child and the parent.
    ASSERT_EQ(m_list.SendSharedData(rec, true), 1);
    EXPECT_EQ(shougou(child("k2")), "子k2（新）");
    EXPECT_EQ(childLocks(), "0,0,0");
    EXPECT_EQ(kyoyuLock(), "0");
}

TEST_F(SharedData, AReceiveThatTookNothingLeavesAnotherInstallationsHold) {
    // Received by another installation, and this machine cannot make its
    // working folder: nothing was taken, so nothing is put back.
    platform::IniFile held(joinPath(m_share, "hmacc.ini"));
    // The share is marked out to another operator code.
    held.update([&] {
        held.writeString("DATASTS", "SHARE_STATUS", "2");
        held.writeString("DATASTS", "SHARE_OPCODE", "100000077");
        held.writeString("DATASTS", "SHARE_OPERATOR", "別の担当");
    });
    // The data folder exists, but local(5) is a plain file, so the working folder cannot be made.
    platform::makeFolder(frameworkSettings().Sys.SysDataDir);
    platform::writeFileAtomically(local(5), "not a folder");
    TDataSentakuRec rec = prepared();
    // The receive returns 0 and the other installation's hold stays on the share.
    EXPECT_EQ(m_list.ReceiveSharedData(rec, true), 0);
    EXPECT_EQ(info(m_share, "SHARE_STATUS"), 2);
    EXPECT_EQ(info(m_share, "SHARE_OPCODE"), 100000077);
}

// Two installations (two homes, each with its own system database and
// working folders, another operator on another computer) share one folder:
// a consolidated dataset goes out to one, is refused to the other while it is
// out, comes back, goes out to the other and comes back again. Nobody's work
// is lost on either side or on the share.
class TwoInstallations : public SharedData {
protected:
    // Both installations register the same consolidated share, A as row 5 and B as row 3, with
    // children k1 and k2.
    void SetUp() override {
        SharedData::SetUp();
        runSql(systemDb(), "UPDATE DATALIST SET GASSAN=1 WHERE REC=5;");
        for (const char* name : {"k1", "k2"}) {
            makeDataset(joinPath(m_share, name), std::string("子") + name);
            writeInfo(joinPath(m_share, name), 1, 1);
        }
        // While B is selected, its system database is copied and opened and row 3 inserted there;
        // then A is selected again.
        asB();
        test::copySystemDatabase(systemDb());
        m_dmB = std::make_unique<TDM>();
        ASSERT_TRUE(m_dmB->fnAccDefConnected());
        runSql(systemDb(),
               "INSERT INTO DATALIST (REC, GROUPID, PASNAME, ENTTEXT, NETDRIVE, GASSAN) VALUES "
               "(3, 10000, '//fs/share/yamada', '山田（共有）', 1, 1);");
        asA();
    }
    void asA() {
        // Each installation is selected by its temporary folder and a matching HOME.
        test::useStandAloneInstallation(m_dir);
        ::setenv("HOME", m_dir.path().c_str(), 1);
    }
    void asB() {
        test::useStandAloneInstallation(m_homeB);
        ::setenv("HOME", m_homeB.path().c_str(), 1);
        // B's computer name and operator differ from A's, so its hold can be told apart on the
        // share.
        auto& s = frameworkSettings();
        s.ComputerName = "PC-KEIRI02";
        s.Sys.OperatorCode = 100000015;
        s.Sys.LoginCode = 15;
        s.Sys.OperatorName = "経理 花子";
    }
    // The working folder of this installation's row (A: 5, B: 3).
    std::string here(int rec, const char* child = nullptr) const {
        // The folder comes from the selected installation's settings, so the caller must select A
        // or B first.
        const std::string folder = local(rec);
        return child ? joinPath(folder, child) : folder;
    }
    // Like prepared(), but for either control and row.
    TDataSentakuRec prepare(TDataSentakuListCtl& list, int rec) {
        TDataSentakuRec out;
        EXPECT_EQ(list.PrepareShareRecord(here(rec), out), 1);
        return out;
    }
    void write(const std::string& folder, const std::string& text) {
        runSql(joinPath(folder, "hmacc.fdb"), "UPDATE ACCDEF1 SET SHOUGOU='" + text + "';");
    }
    std::string onShare(const char* child = nullptr) const {
        return shougou(child ? joinPath(m_share, child) : m_share);
    }

    test::TempDir m_homeB;
    std::unique_ptr<TDM> m_dmB;
    // HOME is captured at construction, before SetUp changes it, and restored as an empty string
    // when unset.
    std::string m_home = ::getenv("HOME") ? ::getenv("HOME") : "";
    // B's module is released before HOME is restored.
    ~TwoInstallations() override {
        m_dmB.reset();
        ::setenv("HOME", m_home.c_str(), 1);
    }
};

TEST_F(TwoInstallations, ReceiveWorkAndSendKeepEverySidesData) {
    TDataSentakuListCtl a = list();
    // B's control uses B's module and the same mount table as A.
    TDataSentakuListCtl b(*m_dmB, 0, false, mounts());

    // A receives the whole and works on the parent and its first child.
    TDataSentakuRec rec = prepare(a, 5);
    // A receives quietly and holds the parent and both children.
    ASSERT_EQ(a.ReceiveSharedData(rec, true), 1);
    write(here(5), "Aの仕事");
    write(here(5, "k1"), "Aのk1");

    // B is refused while A holds it; what B does to its copy to look at
    // never reaches the share, and B's row says that nothing is held there.
    asB();
    TDataSentakuRec recB = prepare(b, 3);
    // B is refused with -1, and the refusal text is kept for reading.
    EXPECT_EQ(b.ReceiveSharedData(recB, true), -1);
    ASSERT_FALSE(b.LastRefusal().empty());
    EXPECT_EQ(b.LastRefusal()[0], "共有データは現在使用されています。");
    write(here(3), "Bが見ただけ");
    std::string sharePath;
    int kyoyuLock = -1, netDrive = -1;
    // B's row reports lock 0, so nothing on B's side would send its edits.
    ASSERT_TRUE(b.ConvLocalPathToSharePath(here(3), sharePath, kyoyuLock, netDrive));
    EXPECT_EQ(kyoyuLock, 0) << "B holds nothing: neither its wizard nor its dialog sends";
    EXPECT_EQ(info(m_share, "SHARE_STATUS"), 2);
    // The share still carries A's operator code and the original data.
    EXPECT_EQ(info(m_share, "SHARE_OPCODE"), 100000012);
    EXPECT_EQ(onShare(), "山田商店");

    // A sends back: the share has A's work.
    asA();
    rec = prepare(a, 5);
    // A's send carries its parent and k1 edits; k2, untouched, stays as it was.
    ASSERT_EQ(a.SendSharedData(rec, true), 1);
    EXPECT_EQ(onShare(), "Aの仕事");
    EXPECT_EQ(onShare("k1"), "Aのk1");
    EXPECT_EQ(onShare("k2"), "子k2");

    // B receives now, A's work with it, and works on the second child.
    asB();
    recB = prepare(b, 3);
    // B's receive replaces its look-only copy with A's sent work.
    ASSERT_EQ(b.ReceiveSharedData(recB, true), 1);
    EXPECT_EQ(shougou(here(3)), "Aの仕事") << "B's copy to look at gave way to A's work";
    EXPECT_EQ(shougou(here(3, "k1")), "Aのk1");
    write(here(3, "k2"), "Bのk2");

    // A may look but not take, and its sent work is still there to look at.
    asA();
    rec = prepare(a, 5);
    // A is refused while B holds the share, and A's local copy keeps its sent work.
    EXPECT_EQ(a.ReceiveSharedData(rec, true), -1);
    EXPECT_EQ(shougou(here(5)), "Aの仕事");

    asB();
    recB = prepare(b, 3);
    // B's send returns the share to SHARE_STATUS 1.
    ASSERT_EQ(b.SendSharedData(recB, true), 1);
    EXPECT_EQ(info(m_share, "SHARE_STATUS"), 1);

    // Both sides' work is on the share, and A takes all of it again.
    EXPECT_EQ(onShare(), "Aの仕事");
    EXPECT_EQ(onShare("k1"), "Aのk1");
    EXPECT_EQ(onShare("k2"), "Bのk2");
    asA();
    rec = prepare(a, 5);
    // A takes everything again, and its child rows are both held.
    ASSERT_EQ(a.ReceiveSharedData(rec, true), 1);
    EXPECT_EQ(shougou(here(5)), "Aの仕事");
    EXPECT_EQ(shougou(here(5, "k1")), "Aのk1");
    EXPECT_EQ(shougou(here(5, "k2")), "Bのk2");
    EXPECT_EQ(querySql(systemDb(), "SELECT LIST(KYOYULOCK) FROM CHILD_DATALIST"), "1,1");
}

}  // namespace
