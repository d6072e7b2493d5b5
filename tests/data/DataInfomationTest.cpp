// The dataset information file: its states, reading it with its first
// write, the status writers, the operator's right to a closed dataset and
// the folder operations that refuse the root and the system folder.

#include <gtest/gtest.h>

#include <filesystem>

#include "data/TDM.h"
#include "data/TDataInfomation.h"
#include "platform/AtomicFile.h"
#include "platform/Cp932.h"
#include "platform/FrameworkSettings.h"
#include "platform/IniFile.h"
#include "platform/MountTable.h"
#include "platform/Paths.h"
#include "tests/data/DataModuleFixture.h"

using namespace rendo;
using platform::frameworkSettings;
using platform::joinPath;
using rendo::test::runSql;
namespace fs = std::filesystem;

namespace {

class DataInfomation : public test::DataModuleTest {
protected:
    // A second folder that this machine sees as a Samba share.
    platform::MountTable shareMounts() const {
        // One mount line maps the local folder "share" to the cifs source //fs/share, so paths
        // under //fs/share resolve to that folder.
        return platform::MountTable::parse("90 1 0:90 / " + m_dir.file("share") +
                                           " rw - cifs //fs/share rw\n");
    }
    std::string ini(const std::string& folder) const { return joinPath(folder, "hmacc.ini"); }
};

TEST_F(DataInfomation, EveryStatusHasItsName) {
    const char* const names[] = {"－",     "－",         "使用中",   "データロック中",
                                 "保存中", "復元中",     "コピー中", "貼り付け中",
                                 "削除中", "新規作成中", "破損"};
    // Statuses 0 to 10 each have a name; anything outside that range, on either side, gets the
    // same unknown name.
    for (int status = 0; status <= 10; ++status) {
        EXPECT_EQ(TDataInfomation::StatusName(status), names[status]) << status;
    }
    EXPECT_EQ(TDataInfomation::StatusName(11), "状態不明");
    EXPECT_EQ(TDataInfomation::StatusName(-1), "状態不明");
}

TEST_F(DataInfomation, ALocalDatasetGetsItsFileTheFirstTimeItsStateIsRead) {
    test::fillIndividualDataset(datasetDb());
    TDataInfomation info(0, shareMounts());
    TDataInfomationRec rec;
    // With no information file yet, reading builds one from the database: status 1, the trade name
    // with the year, and version 10.2.3, packed here as 10·10000 + 2·100 + 3 = 100203. The
    // database connection is closed afterwards.
    ASSERT_TRUE(info.ReadIniFile(*m_dm, {}, datasetFolder(), rec));
    EXPECT_EQ(rec.STATUS, 1) << "opened and closed again";
    EXPECT_EQ(rec.SHARE_STATUS, 1);
    EXPECT_EQ(rec.DATALISTNAME, "山田商店 2023");
    EXPECT_EQ(rec.VerMajor * 10000 + rec.VerMinor1 * 100 + rec.VerMinor2, 100203);
    EXPECT_TRUE(fs::exists(ini(datasetFolder())));
    EXPECT_FALSE(m_dm->IBDatabaseDAT().connected());

    // A dataset on the share is only read, never written.
    const std::string shared = m_dir.file("share/yamada");
    test::copyDatasetDatabase(joinPath(shared, "hmacc.fdb"));
    // The share path resolves through the mount table to a local folder; the state is read from
    // its database, but no file is written there.
    ASSERT_TRUE(info.ReadIniFile(*m_dm, {}, "//fs/share/yamada", rec));
    EXPECT_EQ(rec.STATUS, 1);
    EXPECT_FALSE(fs::exists(ini(shared)));

    EXPECT_FALSE(info.ReadIniFile(*m_dm, {}, m_dir.file("nothing-here"), rec))
        << "neither the database nor the file";
    // With no folder at all, reading succeeds and leaves the defaults in rec.
    EXPECT_TRUE(info.ReadIniFile(*m_dm, {}, "", rec)) << "no folder: the defaults";
    EXPECT_FALSE(info.ReadIniFile(*m_dm, {}, "//fs/other/yamada", rec)) << "a share not mounted";
    EXPECT_TRUE(messages().empty());
}

TEST_F(DataInfomation, MissingAndGarbledKeysReadAsTheirDefaults) {
    // Missing or non-numeric values fall back to status 1, share status 1 and version 0, while an
    // out-of-range status is kept. VERSION1 gives its first and third dotted parts, and extra
    // parts are dropped. DATALISTNAME falls back to SHOUGOU.
    struct Case {
        const char* why;
        const char* file;
        bool readable;
        int status, shareStatus, major, minor2;
        const char* name;
    } const cases[] = {
        {"empty file", "", true, 1, 1, 0, 0, ""},
        {"every key",
         "[DATASTS]\nSTATUS=2\nSHARE_STATUS=2\n[DATAINFO]\nVERSION1=10.2.3\n"
         "DATALISTNAME=山田\nSHOUGOU=山田商店\n",
         true, 2, 2, 10, 3, "山田"},
        {"garbage numbers", "[DATASTS]\nSTATUS=abc\nSHARE_STATUS=\n[DATAINFO]\nVERSION1=x.y\n",
         true, 1, 1, 0, 0, ""},
        {"out of range stays as it is", "[DATASTS]\nSTATUS=99\n[DATAINFO]\nVERSION1=10.2.3.4\n",
         true, 99, 1, 10, 3, ""},
        {"a name from the trade name", "[DATAINFO]\nSHOUGOU=山田商店\nVERSION1=9\n", true, 1, 1, 9,
         0, "山田商店"},
        {"not an information file", "[DATASTS]\nSTATUS=2\n\xff\xfe garbage", false, 1, 1, 0, 0, ""},
    };
    const std::string folder = m_dir.file("info");
    platform::makeFolder(folder);
    TDataInfomation info(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Readable cases are written in CP932; the last one is written raw so its bytes make the
        // read fail while rec keeps its defaults.
        platform::writeFileAtomically(ini(folder),
                                      c.readable ? platform::utf8ToCp932(c.file) : c.file);
        TDataInfomationRec rec;
        EXPECT_EQ(info.ReadIniFile(*m_dm, {}, folder, rec), c.readable);
        EXPECT_EQ(rec.STATUS, c.status);
        EXPECT_EQ(rec.SHARE_STATUS, c.shareStatus);
        EXPECT_EQ(rec.VerMajor, c.major);
        EXPECT_EQ(rec.VerMinor2, c.minor2);
        EXPECT_EQ(rec.DATALISTNAME, c.name);
    }
}

// A status other than 1 writes the operator's code and name next to it, and writing 1 removes
// those keys for both the status and the share status.
TEST_F(DataInfomation, StatusWritersNameTheOperatorExceptForClosed) {
    TDataInfomation info(0);
    const std::string folder = datasetFolder();
    info.SetStatus(folder, 2);
    info.SetShareStatus(folder, 2);
    {
        const platform::IniFile file(ini(folder));
        EXPECT_EQ(file.readString("DATASTS", "STATUS"), "2");
        EXPECT_EQ(file.readString("DATASTS", "OPCODE"), "100000012");
        EXPECT_EQ(file.readString("DATASTS", "OPERATOR"), "経理 太郎");
        EXPECT_EQ(file.readString("DATASTS", "SHARE_OPCODE"), "100000012");
    }
    info.SetStatus(folder, 1);
    info.SetShareStatus(folder, 1);
    const platform::IniFile file(ini(folder));
    EXPECT_EQ(file.readString("DATASTS", "STATUS"), "1");
    for (const char* key : {"OPCODE", "OPERATOR", "SHARE_OPCODE", "SHARE_OPERATOR"}) {
        EXPECT_FALSE(file.valueExists("DATASTS", key)) << key;
    }
    // The writer throws for a missing folder and creates nothing there.
    EXPECT_THROW(info.SetStatus(m_dir.file("gone"), 1), std::exception)
        << "a folder that is gone gets no file";
    EXPECT_FALSE(fs::exists(m_dir.file("gone")));

    // A TDataInfomation made with 1 writes no file, so the earlier value 1 remains.
    TDataInfomation server(1);
    server.SetStatus(folder, 2);
    EXPECT_EQ(platform::IniFile(ini(folder)).readString("DATASTS", "STATUS"), "1")
        << "client/server mode writes no file";
}

// IsUseData checks the current operator's licence. Another operator code is refused, JobLevel 9 is
// allowed even without a dataset, and otherwise a missing dataset is refused and logged.
TEST_F(DataInfomation, TheRightToAClosedDatasetComesFromItsLicence) {
    auto& s = frameworkSettings();
    TDataInfomation info(0);
    EXPECT_FALSE(info.IsUseData(*m_dm, datasetFolder())) << "no licence yet";
    runSql(datasetDb(),
           "INSERT INTO OPLICENSE (OPCODE) VALUES (100000012);"
           "INSERT INTO OPDEFSISETU (OPCODE, SCODE) VALUES (100000012, '01');");
    EXPECT_TRUE(info.IsUseData(*m_dm, datasetFolder()));
    s.Sys.OperatorCode = 100000013;
    EXPECT_FALSE(info.IsUseData(*m_dm, datasetFolder()));
    s.Sys.JobLevel = 9;
    EXPECT_TRUE(info.IsUseData(*m_dm, m_dir.file("no-dataset"))) << "an administrator";
    s.Sys.JobLevel = 0;
    EXPECT_FALSE(info.IsUseData(*m_dm, m_dir.file("no-dataset")));
    EXPECT_NE(lastLog().find("TDataInfomation.IsUseData"), std::string::npos)
        << "the missing dataset goes to the support log";
}

TEST_F(DataInfomation, FolderOperationsRefuseTheRootTheSystemFolderAndEmptyPaths) {
    auto& s = frameworkSettings();
    s.SystemDir = m_dir.file("system");
    platform::makeFolder(s.SystemDir);
    TDataInfomation info(0);
    // The long chain of ".." climbs past the filesystem root, so this path stands for the root
    // itself.
    const std::string up = m_dir.path() + "/../../../../../../../..";
    // Each of the four paths (empty, root, the system folder with a trailing slash, and the climb
    // to root) makes all four operations refuse with one message apiece; the delete and rename
    // texts are checked exactly.
    for (const std::string& path : {std::string(), std::string("/"), s.SystemDir + "/", up}) {
        SCOPED_TRACE(path);
        m_messages.clear();
        EXPECT_FALSE(info.DeleteFolder(path));
        EXPECT_FALSE(info.RenameFolder(path, m_dir.file("x")));
        EXPECT_FALSE(info.CopyFolder(path, m_dir.file("x")));
        EXPECT_FALSE(info.MoveFolder(m_dir.file("x"), path));
        ASSERT_EQ(messages().size(), 4u);
        EXPECT_EQ(messages()[0], "ルート・システムディレクトリは、削除できません。<" + path + "> ");
        EXPECT_EQ(messages()[1], "ルート・システムディレクトリは、変更できません。<" + path + "> ");
    }
    // After every refusal the system folder is still in place.
    EXPECT_TRUE(fs::is_directory(s.SystemDir));
    m_messages.clear();
    // A comma in the paths puts each part on a line of its own.
    EXPECT_FALSE(info.CopyFolder("/", m_dir.file("a,b")));
    EXPECT_EQ(messages().back(),
              "指定ディレクトリ[/->" + m_dir.file("a") + "\nb]の複写・移動はできません。 ");

    // Ordinary folders, names with blanks and full-width blanks.
    const std::string from = m_dir.file("会社 A　2024");
    platform::makeFolder(joinPath(from, "sub"));
    platform::writeFileAtomically(joinPath(from, "sub/hmacc.ini"), "x");
    EXPECT_TRUE(info.CopyFolder(from, m_dir.file("copy")));
    EXPECT_TRUE(fs::exists(m_dir.file("copy/sub/hmacc.ini")));
    // Copying refuses a destination that already exists and one that lies inside the source.
    EXPECT_FALSE(info.CopyFolder(from, m_dir.file("copy"))) << "never over another folder";
    EXPECT_FALSE(info.CopyFolder(from, joinPath(from, "inner"))) << "never into itself";
    EXPECT_TRUE(info.RenameFolder(m_dir.file("copy"), m_dir.file("renamed")));
    EXPECT_TRUE(info.MoveFolder(m_dir.file("renamed"), m_dir.file("moved")));
    EXPECT_TRUE(info.DeleteFolder(m_dir.file("moved")));
    EXPECT_FALSE(fs::exists(m_dir.file("moved")));
    // Only the copy went through the rename, move and delete chain, so the source tree is
    // untouched.
    EXPECT_TRUE(fs::exists(joinPath(from, "sub/hmacc.ini")));
}

}  // namespace
