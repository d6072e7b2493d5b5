#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/EEnvironmentError.h"
#include "app/TEnvironment.h"
#include "platform/Cp932.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "tests/support/TempDir.h"

using namespace rendo;
using rendo::test::ScopedEnv;
using rendo::test::TempDir;

namespace {

// A machine seen through the environment-variable overrides: the common
// application-data, documents and temporary folders all lie in one temporary
// folder.
class EnvironmentTest : public ::testing::Test {
protected:
    EnvironmentTest()
        : m_common("RENDO_COMMON_APPDATA", m_dir.file("common")),
          m_docs("XDG_DOCUMENTS_DIR", m_dir.file("docs")),
          m_temp("TEMP", m_dir.path()) {
        m_settings.HomeDir = "holmenzaimu";
        m_settings.AppName = "hmzaimu";
        m_settings.ViewerDataDir = "vivodu";
        m_settings.DefaultDbUserName = "HOLMEN";
        m_settings.DefaultDbPassword = "kaikei";
        platform::makeFolder(m_dir.file("prog/bin"));
    }

    void initialise() {
        TEnvironment::Initialise(m_dir.file("prog/bin/soranis-rendo"), m_settings);
    }
    std::string dataDir() const { return m_dir.file("common/holmenzaimu"); }

    TempDir m_dir;
    ScopedEnv m_common, m_docs, m_temp;
    platform::TFrameworkSettings m_settings;
};

}  // namespace

// The first start writes the environment file and makes only its folder:
// the folders for the settings, logs, work files and documents are made when
// a file is written into them, so that a start that is cancelled leaves
// nothing in the user's folders.
TEST_F(EnvironmentTest, FirstStartWritesTheDefaultFileAndRunsStandAlone) {
    initialise();
    const std::string data = dataDir();
    for (const char* sub : {"ini", "log", "temp"}) {
        EXPECT_FALSE(platform::dirExists(platform::joinPath(data, sub))) << sub;
    }
    EXPECT_FALSE(platform::dirExists(m_dir.file("docs/holmenzaimu")));
    EXPECT_EQ(m_settings.DocumentsDataDir, m_dir.file("docs/holmenzaimu"));
    EXPECT_EQ(m_settings.EnvironmentFile, data + "/hmzaimu.ini");
    EXPECT_EQ(m_dir.read("common/holmenzaimu/hmzaimu.ini"),
              "[APPLICATION]\nTOP=0\nLEFT=0\nWIDTH=1024\nHEIGHT=738\nCONNECT=0\n\n"
              "[LOCAL]\nHOSTNAME=\nGOGLOBAL=NO\nGROUP=NO\nSYSDIR=" +
                  data +
                  "/data\nUSER=HOLMEN\nPASSWORD=kaikei\n\n"
                  "[SERVER]\nHOSTNAME=\nGOGLOBAL=NO\nGROUP=NO\nSYSDIR=\nUSER=HOLMEN\n"
                  "PASSWORD=kaikei\n");
    struct stat st {};
    ASSERT_EQ(::stat(m_settings.EnvironmentFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << "the file holds the database password";
    EXPECT_EQ(m_settings.ConnectMode, 0);
    EXPECT_EQ(m_settings.Sys.SysDataDir, data + "/data");
    EXPECT_EQ(m_settings.Sys.DbUserName, "HOLMEN");
    EXPECT_EQ(m_settings.Sys.DbPassword, "kaikei");
    EXPECT_EQ(m_settings.Sys.DbHostName, "");
    EXPECT_EQ(m_settings.Sys.GroupId, 10000);
    EXPECT_EQ(m_settings.ProgramDir, m_dir.file("prog/bin"));
    EXPECT_EQ(m_settings.RootDir, m_dir.file("prog"));
    EXPECT_EQ(m_settings.TemporaryDir, m_dir.path());
    EXPECT_EQ(m_settings.ViewerWorkDir, m_dir.path() + "/vivodu");
}

TEST_F(EnvironmentTest, ReadsLocalValuesAsTheyStand) {
    platform::makeFolder(dataDir());
    m_dir.write("common/holmenzaimu/hmzaimu.ini",
                "[LOCAL]\nHOSTNAME=box\nGOGLOBAL=yes\nGROUP=yes\nSYSDIR=C:\\data\\x\n"
                "USER=holmen\nPASSWORD=KAIKEI\n");
    initialise();
    EXPECT_EQ(m_settings.Sys.SysDataDir, "C:/data/x");
    EXPECT_EQ(m_settings.Sys.DbUserName, "HOLMEN");
    EXPECT_EQ(m_settings.Sys.DbPassword, "kaikei");
    EXPECT_TRUE(m_settings.GroupFlag) << "yes in lower case counts";
    EXPECT_FALSE(m_settings.GlobalFlag) << "stand-alone clears the global flag";
    EXPECT_EQ(m_settings.Sys.DbHostName, "") << "stand-alone names no server";
}

TEST_F(EnvironmentTest, BlankKeysAreNotAnEmptySectionButAnEmptySectionIsRewritten) {
    platform::makeFolder(dataDir());
    m_dir.write("common/holmenzaimu/hmzaimu.ini", "[LOCAL]\nHOSTNAME=\n");
    initialise();
    EXPECT_EQ(m_settings.Sys.SysDataDir, "") << "missing keys give empty values";
    EXPECT_EQ(m_settings.Sys.DbUserName, "");

    m_dir.write("common/holmenzaimu/hmzaimu.ini", "[LOCAL]\n\n[OTHER]\nX=1\n");
    initialise();
    EXPECT_EQ(m_settings.Sys.DbUserName, "HOLMEN") << "the default file was written again";
    EXPECT_NE(m_dir.read("common/holmenzaimu/hmzaimu.ini").find("[OTHER]\nX=1"), std::string::npos)
        << "unknown sections are kept";
}

TEST_F(EnvironmentTest, TempThatIsNoFolderLeavesTheTemporaryFolderEmpty) {
    ScopedEnv temp("TEMP", m_dir.write("not-a-folder", "x"));
    initialise();
    EXPECT_EQ(m_settings.TemporaryDir, "");
    EXPECT_EQ(m_settings.ViewerWorkDir, "/vivodu");
}

TEST_F(EnvironmentTest, FailuresGiveTheirMessages) {
    // The data folder cannot be made: a file stands where its parent should be.
    m_dir.write("common", "a file, not a folder");
    m_settings.DisplayName = "ソラニス連動コンポーネント";
    try {
        initialise();
        FAIL() << "expected a failure";
    } catch (const EEnvironmentError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "アプリケーションの初期設定がおこなわれていないため\n"
                  "ソラニス連動コンポーネントを終了します。");
    }
    EXPECT_EQ(TEnvironment::NoDataFolderMessage(""),
              "アプリケーションの初期化に失敗しました。\nを終了します。\n"
              "データフォルダの取得に失敗しました。");
}

// The folders the embedded engine is confined to: none before the
// environment step; after it the data folder, the system data folder in use
// and the system data folders that the environment file names for either
// mode (as written there, the other separator too), read again from the file
// when asked, so that settings saved before the engine starts count.
TEST_F(EnvironmentTest, TheEngineFoldersAreTheDataFolderAndTheSystemFoldersOfEitherMode) {
    EXPECT_TRUE(TEnvironment::DataFolders(m_settings).empty());
    platform::makeFolder(dataDir());
    m_dir.write("common/holmenzaimu/hmzaimu.ini",
                "[LOCAL]\nSYSDIR=/srv/books\\data\n[SERVER]\nHOSTNAME=127.0.0.1\n");
    initialise();
    platform::IniFile(m_settings.EnvironmentFile).writeString("SERVER", "SYSDIR", "/srv/server");
    EXPECT_EQ(
        TEnvironment::DataFolders(m_settings),
        (std::vector<std::string>{dataDir(), "/srv/books/data", "/srv/books/data", "/srv/server"}));
}
