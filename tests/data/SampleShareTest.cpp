// The sample installation's share, as the demonstration offers it: its
// shared dataset is received into a working copy, opened, changed and sent
// back, with the share found through the installation's mount file.

#include <gtest/gtest.h>

#include "data/TDM.h"
#include "data/TDataListKey.h"
#include "data/TDataSentakuListCtl.h"
#include "depreciation/TACCINF.h"
#include "platform/FrameworkSettings.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"
#include "tests/data/DataModuleFixture.h"
#include "tools/TSampleCatalogue.h"
#include "tools/TSampleInstallation.h"

using namespace rendo;
using platform::frameworkSettings;
using platform::joinPath;
using rendo::test::querySql;
using rendo::test::runSql;

namespace {

using SampleShare = test::DataModuleTest;

// Builds the sample installation in the test folder. RENDO_MOUNTINFO points the share lookup at
// its mount file, and the system data folder is set to the sample's. One shared dataset is then
// received into its local working copy, opened, closed, changed with SQL and sent back.
TEST_F(SampleShare, TheSharedSampleDatasetIsReceivedWorkedOnAndSentBack) {
    TSampleInstallation sample(
        TSampleLayout{m_dir.file("common/holmenzaimu"), m_dir.file("hklm.ini"), {}, {}});
    ASSERT_TRUE(sample.Build());
    const test::ScopedEnv mounts("RENDO_MOUNTINFO", sample.MountInfoFile());
    auto& s = frameworkSettings();
    s.Sys.SysDataDir = sample.SystemDataDir();
    const std::string share = joinPath(sample.ShareDir(), "suzuki2024");
    const std::string local = LocalDataFolder(s.Sys.SysDataDir, TSampleCatalogue::kShared);
    ASSERT_TRUE(m_dm->fnAccDefConnected());

    TDataSentakuListCtl list(*m_dm, 0);
    std::string shared;
    int lock = 0, drive = 0;
    // The share folder itself and the local working copy both map to the same share name. For the
    // local copy, drive is 1, and lock stays 0 until the data is received.
    ASSERT_TRUE(list.ConvLocalPathToSharePath(share, shared, lock, drive));
    EXPECT_EQ(shared, "//rendo-sample/share/suzuki2024") << "the folder seen as the share";
    ASSERT_TRUE(list.ConvLocalPathToSharePath(local, shared, lock, drive));
    EXPECT_EQ(shared, "//rendo-sample/share/suzuki2024");
    EXPECT_EQ(drive, 1);
    EXPECT_EQ(lock, 0) << "not received yet";

    TDataSentakuRec rec;
    ASSERT_EQ(list.PrepareShareRecord(local, rec), 1);
    ASSERT_EQ(list.ReceiveSharedData(rec, false), 1);
    ASSERT_TRUE(m_dm->fnAccDatConnected({}, local, true));
    ASSERT_TRUE(m_dm->fnGetAccInfo());
    EXPECT_EQ(accInf().SHOUGOU, "鈴木商店");
    // The dataset is closed before its file is changed directly with SQL.
    m_dm->fnAccDatClose(local, true, true);
    runSql(joinPath(local, "hmacc.fdb"), "UPDATE ACCDEF1 SET SHOUGOU='鈴木商店（令和7年）';");

    // After receiving, the record shows KYOYULOCK 1. Sending must copy the changed database to the
    // share and set STATUS and SHARE_STATUS in the share's hmacc.ini to 1. It must also reset the
    // lock on DATALIST row 20 to 0.
    ASSERT_EQ(list.PrepareShareRecord(local, rec), 1);
    EXPECT_EQ(rec.KYOYULOCK, 1);
    ASSERT_EQ(list.SendSharedData(rec, false), 1);
    EXPECT_EQ(querySql(joinPath(share, "hmacc.fdb"), "SELECT SHOUGOU FROM ACCDEF1"),
              "鈴木商店（令和7年）");
    const platform::IniFile info(joinPath(share, "hmacc.ini"));
    EXPECT_EQ(info.readString("DATASTS", "STATUS"), "1");
    EXPECT_EQ(info.readString("DATASTS", "SHARE_STATUS"), "1");
    EXPECT_EQ(querySql(sample.SystemDataDir() + "/hmaccdef.fdb",
                       "SELECT KYOYULOCK FROM DATALIST WHERE REC=20"),
              "0");
    EXPECT_TRUE(messages().empty()) << platform::join(messages(), "|");
}

}  // namespace
