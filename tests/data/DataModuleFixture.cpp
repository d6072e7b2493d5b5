/*
 * Builds template databases from the schema scripts once per test program, copies them into each
 * test's folders, fills a dataset with sample rows, and points the global framework settings at a
 * temporary stand-alone installation or at a folder on the test server. templateFile names each
 * template after a hash of its schema text, so editing a schema leads to a new template instead of
 * reusing a stale one. templates() builds both templates lazily on first use. DataModuleTest's
 * constructor resets the global state, sets the settings and copies both databases before it
 * creates the data module, and its destructor destroys the module before resetting that state
 * again. DataModuleServerTest::SetUp then moves the settings and both copies onto the server.
 */
#include "tests/data/DataModuleFixture.h"

#include <unistd.h>

#include <filesystem>
#include <functional>

#include "data/DbErrorReport.h"
#include "data/TRegValue.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/SqlScript.h"
#include "db/Transaction.h"
#include "depreciation/TACCINF.h"
#include "platform/AtomicFile.h"
#include "platform/Cp932.h"
#include "platform/FrameworkSettings.h"
#include "platform/KnownFolders.h"
#include "platform/Paths.h"

namespace rendo::test {

namespace {

// The databases built from schema/, kept beside the test programs and built
// again only when a schema file changes: building one from the DDL takes
// seconds, a copy milliseconds, and every test starts from a copy.
std::string templateFile(const std::string& schemaFile) {
    // A schema file that cannot be read still yields a name, because value_or substitutes empty
    // text before hashing.
    const std::string schemaPath = platform::joinPath(db::schemaFolder(), schemaFile);
    const std::string schema = platform::readFileBytes(schemaPath).value_or("");
    // Templates live in a "test-templates" folder next to the running test executable, so every
    // test program built into the same folder shares them.
    const std::string folder = platform::joinPath(
        platform::extractFileDir(platform::KnownFolders::programFile()), "test-templates");
    // The name is the schema's base name, a dash, the hash of the schema text and ".fdb". For
    // example, "hmacc.sql" becomes "hmacc-<hash>.fdb". Templates built from older schema text keep
    // their own names and are not picked up again.
    const std::string path =
        platform::joinPath(folder, platform::changeFileExt(schemaFile, "") + "-" +
                                       std::to_string(std::hash<std::string>{}(schema)) + ".fdb");
    // Existence is the only check: a file already under this name is reused as it stands.
    if (!platform::fileExists(path)) {
        // Made under a name of its own and renamed: test programs running at
        // the same time never see half a database.
        platform::makeFolder(folder);
        // The process id suffix gives each concurrently running program its own build file.
        const std::string building = path + "." + std::to_string(::getpid());
        // Clears anything an earlier run with the same process id left behind, so the build starts
        // from no file.
        std::filesystem::remove(building);
        const db::DatabaseAccount account = databaseAccount();
        db::createDatabaseFromSchema(building, account.user, account.password, schemaPath);
        // A rename inside one folder replaces the target in a single step on POSIX. A program that
        // finishes second simply replaces the template with an equivalent one.
        std::filesystem::rename(building, path);
    }
    return path;
}

// The default member initializers build the system template first and then the dataset template,
// both when a Templates object is constructed.
struct Templates {
    std::string system = templateFile("hmaccdef.sql");
    std::string dataset = templateFile("hmacc.sql");
};

const Templates& templates() {
    // A function-local static is built on the first call only, and its initialization is
    // thread-safe. If building throws, the next call tries again.
    static const Templates instance;
    return instance;
}

// Creates any missing parent folders. Overwriting makes every test start from a fresh copy, even
// when the target already exists.
void copyFile(const std::string& from, const std::string& to) {
    std::filesystem::create_directories(std::filesystem::path(to).parent_path());
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace

void copySystemDatabase(const std::string& path) {
    copyFile(templates().system, path);
}

void copyDatasetDatabase(const std::string& path) {
    copyFile(templates().dataset, path);
}

// GROUPID 10000 matches the group that useStandAloneInstallation sets. ACCVERSION row 1 carries
// 10.2.3, the version the tests read back through fnGetDataBaseVer. FUMEI_KCODE 'K999' names one
// of the KAMOKUMST rows inserted below. One BUMONMST row has an empty code.
void fillIndividualDataset(const std::string& database) {
    runSql(database, R"SQL(
INSERT INTO ACCDEF1 (REC, GROUPID, ENTTEXT, SERIAL, TANTOU, GYOUSHU, DATATYPE, CODETYPE,
    SCODE1, SKANA, SHOUGOU, ZZKISHU, ZKISHU, NENDO, KISHU, KIMATU, KAISI, SIME, KAISINO,
    OLD_TAX_RATE1, NEW_TAX_RATE1, CHG_DAYS1, TAXDEFUH, SITEN, BUMON, FUMEI_KCODE,
    GENKA_HWORD6, WEB_HOLDER, KURIKOSI1, KURIKOSI2)
VALUES (1, 10000, '山田商店 2023', '', 3, 0, 2, 1,
    'C-0012', 'ヤマダショウテン', '山田商店', NULL, '2022-01-01', 5, '2023-01-01', '2023-12-31',
    '2023-04-01', 99, 4, 8.4999, 10.5, '2019-10-01', 1, 0, 1, 'K999',
    '第六', 'holder', 7, 8);
INSERT INTO ACCVERSION (REC, MAJOR, MINOR1, MINOR2) VALUES (1, 10, 2, 3);
INSERT INTO ACCVERSION (REC, MAJOR, MINOR1, MINOR2) VALUES (2, 9, 9, 9);
INSERT INTO KAMOKUMST (KCODE, USERCODE, KNAME) VALUES ('K100', '101', '現金');
INSERT INTO KAMOKUMST (KCODE, USERCODE, KNAME) VALUES ('K200', '201', '事業主貸');
INSERT INTO KAMOKUMST (KCODE, USERCODE, KNAME) VALUES ('K300', '301', '受取手形');
INSERT INTO KAMOKUMST (KCODE, USERCODE, KNAME) VALUES ('K999', '999', '仮勘定');
INSERT INTO ACCDEF2 (KNAME, KCODE) VALUES ('現金', 'K100');
INSERT INTO ACCDEF2 (KNAME, KCODE) VALUES ('事業主貸', 'K200');
INSERT INTO ACCDEF2 (KNAME, KCODE) VALUES ('受取手形', 'K300');
INSERT INTO ACCTOTALNAME (KGROUP, PLUSNAME) VALUES ('5880', '売上原価');
INSERT INTO ACCTOTALNAME (KGROUP, PLUSNAME) VALUES ('5790', '経費計');
INSERT INTO BUMONMST (BCODE, BNAME) VALUES ('', '共通');
INSERT INTO BUMONMST (BCODE, BNAME) VALUES ('01', '本店');
INSERT INTO BUMONMST (BCODE, BNAME) VALUES ('02', '支店');
)SQL");
}

// Only the global settings are changed here. The system data folder <dir>/data is created later,
// by copyFile, when a database is copied into it.
void useStandAloneInstallation(const TempDir& dir) {
    auto& s = platform::frameworkSettings();
    const db::DatabaseAccount account = databaseAccount();
    s.ConnectMode = 0;
    s.DisplayName = "ソラニス連動コンポーネント";
    s.ComputerName = "PC-KEIRI01";
    s.DataDir = dir.path();
    s.LogDir = dir.file("log");
    s.RootDir = dir.path();
    s.TemporaryDir = dir.file("temp");
    s.Sys.SysDataDir = dir.file("data");
    s.Sys.DbUserName = account.user;
    s.Sys.DbPassword = account.password;
    // GroupId 10000 with LoginCode 12 goes together with OperatorCode 100000012, the code the
    // tests expect in logon, SYSDEF and SYSREG rows.
    s.Sys.GroupId = 10000;
    s.Sys.OperatorCode = 100000012;
    s.Sys.LoginCode = 12;
    s.Sys.OperatorName = "経理 太郎";
    // The log folder must exist so that the module can write ErrFbAccess.txt, which lastLog reads.
    platform::makeFolder(s.LogDir);
    platform::makeFolder(s.TemporaryDir);
}

DataModuleTest::DataModuleTest() {
    // The global state is reset before the settings are written, so nothing left over from an
    // earlier test in the same process reaches this one.
    platform::resetFrameworkSettings();
    resetDbErrorState();
    resetAccInf();
    useStandAloneInstallation(m_dir);
    auto& s = platform::frameworkSettings();
    m_datasetFolder = platform::joinPath(s.Sys.SysDataDir, "0001");
    // With CurrentDataPath set, fnAccDatConnected called with an empty folder opens this dataset.
    s.Sys.CurrentDataPath = m_datasetFolder;
    copySystemDatabase(systemDb());
    copyDatasetDatabase(datasetDb());
    // The module is created last, after the settings it reads and the database files it opens are
    // in place.
    m_dm = std::make_unique<TDM>();
}

DataModuleTest::~DataModuleTest() {
    // The module goes first so that its connections end before the global state is reset. m_dir is
    // a member, so its folder is removed only after this body has run.
    m_dm.reset();
    resetDbErrorState();
    resetAccInf();
    platform::resetFrameworkSettings();
}

std::string DataModuleTest::systemDb() const {
    // The path is computed from the current settings, so it follows any later change to
    // SysDataDir, for example the one in DataModuleServerTest::SetUp.
    return platform::joinPath(platform::frameworkSettings().Sys.SysDataDir, "hmaccdef.fdb");
}

std::string DataModuleTest::datasetDb() const {
    return platform::joinPath(m_datasetFolder, "hmacc.fdb");
}

std::string DataModuleTest::lastLog() const {
    const auto bytes = platform::readFileBytes(m_dir.file("log/ErrFbAccess.txt"));
    // The whole file is read and converted from CP932, so tests can search it for UTF-8 text. A
    // missing file yields an empty string.
    return bytes ? platform::cp932ToUtf8(*bytes) : std::string();
}

void DataModuleTest::logOn() {
    // ASSERT_TRUE in a void function returns at once on failure, so no logon row is written.
    ASSERT_TRUE(m_dm->fnAccDefConnected());
    const auto& s = platform::frameworkSettings();
    db::Transaction transaction(m_dm->IBDatabaseDEF());
    transaction.start();
    db::Query query(m_dm->IBDatabaseDEF(), transaction);
    // UPDATE OR INSERT ... MATCHING (OPCODE) keeps a single row per operator. CURRENT_CONNECTION
    // stores the id of the module's own system attachment, which is what the server's file
    // routines check for.
    query.setSql(
        "UPDATE OR INSERT INTO LOGONUSERLIST (OPCODE, GROUPID, LOGINCODE, PCNAME, ATTACHMENTID)\n"
        "VALUES (:OPCODE, :GROUPID, :LOGINCODE, :PCNAME, CURRENT_CONNECTION) MATCHING (OPCODE)");
    query.param("OPCODE").setInt(s.Sys.OperatorCode);
    query.param("GROUPID").setInt(s.Sys.GroupId);
    query.param("LOGINCODE").setInt(s.Sys.LoginCode);
    query.param("PCNAME").setString(s.ComputerName);
    query.execute();
    // The commit is what makes the row visible to the server's routines on other transactions.
    transaction.commit();
}

void DataModuleTest::connectBoth() {
    ASSERT_TRUE(m_dm->fnAccDefConnected());
    // Empty arguments select CurrentDataPath. The false flag opens the dataset without record use,
    // so no information file is written.
    ASSERT_TRUE(m_dm->fnAccDatConnected({}, {}, false));
}

void DataModuleServerTest::SetUp() {
    const auto server = testServer();
    // Failing instead of skipping means a missing server cannot pass unnoticed.
    ASSERT_TRUE(server) << "RENDO_TEST_SERVER_STATE is not set: run through ctest";
    m_server = *server;
    // Creates the test's own folder under the server's data folder, named with the fixture's
    // prefix.
    m_folder.emplace(m_server, m_prefix);
    m_root = m_folder->path();
    auto& s = platform::frameworkSettings();
    s.ConnectMode = 1;
    // The address has the form "host/port". The module then builds names such as
    // "host/port:/path".
    s.Sys.DbHostName = m_server.address;
    s.Sys.SysDataDir = platform::joinPath(m_root, "data");
    m_datasetFolder = platform::joinPath(s.Sys.SysDataDir, "0001");
    s.Sys.CurrentDataPath = m_datasetFolder;
    // The constructor already made local copies. These copies go to the server folder that the
    // settings now name.
    copySystemDatabase(systemDb());
    copyDatasetDatabase(datasetDb());
    // The rows are inserted through the server name, because the server holds the file.
    fillIndividualDataset(remote(datasetDb()));
}

void DataModuleServerTest::TearDown() {
    // The data module lets go of the server's databases before their folder goes.
    m_dm.reset();
    // Removing the folder while the module was still attached would pull the databases out from
    // under it.
    m_folder.reset();
}

}  // namespace rendo::test
