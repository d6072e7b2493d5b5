/*
 * Exercises the database error reporter: ReportDbError shows an operator's message, appends two
 * lines per report to ErrFbAccess.log while ErrFbAccess.txt holds only the latest report, and,
 * depending on the status, either ends the application or reconnects through the registered
 * IDbReconnect. The fixture points the framework settings at a temporary folder, registers a
 * FakeDataModule, scripts the message boxes and swaps in a counting termination handler; its
 * destructor undoes each of these so no global state leaks into the next test. The older
 * ReportDbErrorOld writes FB_ERROR.TXT and FB_ERROR.LOG, and ShowErrorDetails and ShowCommaMessage
 * only lay out message text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "data/AppTermination.h"
#include "data/DbErrorReport.h"
#include "data/FbErrorText.h"
#include "data/IDbReconnect.h"
#include "db/Database.h"
#include "db/FbError.h"
#include "db/FirebirdEnvironment.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "platform/AtomicFile.h"
#include "platform/Cp932.h"
#include "platform/FrameworkSettings.h"
#include "platform/MessageDialog.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"
#include "tests/support/TempDir.h"

using namespace rendo;
using platform::MsgButtons;
using platform::MsgType;

namespace {

// The engine itself confirms this status at the duplicate-key test; the other two statuses drive
// the reporter's consistency and network paths.
constexpr int kDuplicateKey = 335544349;
constexpr int kConsistency = 335544333;
constexpr int kNetwork = 335544721;

// Appended to the message whenever the reporter ends the application.
const std::string kRestartNotice =
    "\n\n[OK]ボタンを押すとアプリケーションの終了処理に入ります。"
    "（[OK]後、何回かメッセージが表示される場合があります）\n"
    "アプリケーションが終了しましたら再起動して下さい。\n";
// Added only in stand-alone mode, which is ConnectMode 0.
const std::string kStandAloneNotice = "\n※注意 共有サーバーのデータ利用時は自動保管されません。\n";
// The server named first (the fixture's client/server settings).
const std::string kNetworkMessage =
    "データサーバー (dbserver) との接続が切断されました。\n"
    "何らかの原因でネットワークが物理的に切断されている か "
    "Firebirdサービス(RDBMS)との通信が切断されました。" +
    kRestartNotice;

// The data module as the reporter sees it: two connections that close after
// a number of forced attempts and open again or not.
class FakeDataModule : public IDbReconnect {
public:
    bool systemUp = true;
    // forceCloseSystem copies this into systemUp, so true means the close never takes effect.
    bool systemStuck = false;  // never closes
    bool systemReopens = true;
    bool datasetUp = true;
    bool datasetParams = true;
    bool datasetReopens = true;
    // Runs inside reconnectSystem before its result is set, letting a test report an error from
    // within a reconnection.
    std::function<void()> duringSystemReconnect;

    // These counters let each row check exactly how many close and reconnect calls the reporter
    // made.
    int systemCloses = 0, datasetCloses = 0, systemReconnects = 0, datasetReconnects = 0;

    bool systemConnected() const override { return systemUp; }
    void forceCloseSystem() override {
        ++systemCloses;
        systemUp = systemStuck;
    }
    bool reconnectSystem() override {
        ++systemReconnects;
        if (duringSystemReconnect) {
            duringSystemReconnect();
        }
        systemUp = systemReopens;
        return systemUp;
    }
    bool datasetConnected() const override { return datasetUp; }
    void forceCloseDataset() override {
        ++datasetCloses;
        datasetUp = false;
    }
    bool datasetHasParams() const override { return datasetParams; }
    bool reconnectDataset() override {
        ++datasetReconnects;
        datasetUp = datasetReopens;
        return datasetUp;
    }
    std::string datasetDatabaseName() const override { return "/srv/data/0001/hmacc.fdb"; }
    std::string dataVersionText() const override { return "6.1.0"; }
};

// An installation in a temporary folder: log folder, root folder, a logged-on
// operator, a registered data module, scripted message boxes and a counted
// termination.
class DbErrorReportTest : public ::testing::Test {
protected:
    DbErrorReportTest() {
        // Settings are reset before any field is set, so every test starts from the defaults. The
        // host name feeds the DBName field and the network message, and ConnectMode 1 is
        // client/server.
        platform::resetFrameworkSettings();
        auto& s = platform::frameworkSettings();
        s.LogDir = m_dir.file("data/log");
        s.RootDir = m_dir.path();
        s.ComputerName = "PC-KEIRI01";
        s.ConnectMode = 1;
        s.Sys.DbHostName = "dbserver";
        s.Sys.DbPassword = "kaikei";
        s.Sys.OperatorCode = 100000012;
        platform::makeFolder(s.LogDir);
        setDbReconnect(&m_dm);
        // The previous handler is kept so that the destructor can put it back.
        m_previousHandler = setTerminationHandler([this] { ++m_terminations; });
    }
    ~DbErrorReportTest() override {
        setTerminationHandler(std::move(m_previousHandler));
        // Unregisters the fake first, then clears the reporter's fatal flag and the termination
        // request, which would otherwise silence the next test's reports.
        setDbReconnect(nullptr);
        resetDbErrorState();
        resetTermination();
        platform::resetFrameworkSettings();
    }

    // A log file as text, or "" when it does not exist.
    std::string readLog(const std::string& path) const {
        // Log files are stored in code page 932, so they are converted to UTF-8 before being
        // compared with the test's UTF-8 literals.
        return platform::cp932ToUtf8(platform::readFileBytes(path).value_or(""));
    }
    std::string supportLog(const char* extension) const {
        return readLog(m_dir.file(std::string("data/log/ErrFbAccess") + extension));
    }

    test::TempDir m_dir;
    FakeDataModule m_dm;
    platform::ScriptedMessages m_messages;
    int m_terminations = 0;
    TerminationHandler m_previousHandler;
};

// A second row with the same key under a unique index, from the embedded engine.
db::FbError duplicateKeyFromEngine(const std::string& folder) {
    // Creates a database with a unique index, then executes the same insert twice in one
    // transaction. The second execute's FbError is returned; if the engine accepts the duplicate,
    // a logic_error is thrown instead.
    const db::DatabaseAccount account = db::FirebirdEnvironment::account().value();
    const std::string path = platform::joinPath(folder, "hmaccdef.fdb");
    db::Database::createDatabase(path, account.user, account.password);
    db::Database database;
    database.setName(path);
    database.params() = {"user_name=" + account.user, "password=" + account.password,
                         "lc_ctype=SJIS_0208"};
    database.connect();
    db::Transaction transaction(database);
    db::Query query(database, transaction);
    for (const char* sql : {"CREATE TABLE DATALIST (REC INTEGER NOT NULL)",
                            "CREATE UNIQUE INDEX DATALIST_REC ON DATALIST (REC)"}) {
        // Each DDL statement is committed in its own transaction, so the table exists before its
        // index is created and both exist before the inserts.
        transaction.start();
        query.setSql(sql);
        query.execute();
        transaction.commit();
    }
    transaction.start();
    query.setSql("INSERT INTO DATALIST (REC) VALUES (7)");
    query.execute();
    try {
        query.execute();
    } catch (const db::FbError& error) {
        return error;
    }
    throw std::logic_error("the engine accepted a duplicate key");
}

TEST_F(DbErrorReportTest, DuplicateKeyShowsMessageDetailsAndLogsTwoLines) {
    const db::FbError error = duplicateKeyFromEngine(m_dir.path());
    ASSERT_EQ(error.status(), kDuplicateKey);
    ASSERT_NE(error.text().find('\n'), std::string::npos) << "the engine's message has lines";
    ReportDbError(error, "TDataList.Add", "データリストの追加に失敗しました。", true);

    const std::string description =
        "（指定のコード（索引）は既に登録されています。『索引は重複値を格納できません』）";
    ASSERT_EQ(m_messages.shown().size(), 1u);
    const platform::MessageRequest& box = m_messages.shown()[0];
    // The box text is the caller's message, a header, the status line, the engine's full text and
    // then the description.
    EXPECT_EQ(box.text,
              "データリストの追加に失敗しました。\n\n[詳細情報]\nIBXエラーコード:335544349\n" +
                  error.text() + "\n" + description);
    EXPECT_EQ(box.type, MsgType::Error);
    EXPECT_EQ(box.buttons, MsgButtons::Ok);

    const std::vector<std::string> lines = platform::splitLines(supportLog(".log"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2},.*)")))
        << lines[0];
    // substr(20) skips the timestamp "YYYY/MM/DD HH:MM:SS" (19 characters) and its comma. DBName
    // joins the host and the dataset path, and Serial is empty.
    EXPECT_EQ(lines[0].substr(20), std::string("PC-KEIRI01,100000012,Serial=,AppVer=") +
                                       RENDO_APP_VERSION +
                                       ",DBName=dbserver:/srv/data/0001/hmacc.fdb,DataVer=6.1.0");
    // The engine's message of several lines stays on the report's second line.
    EXPECT_EQ(lines[1], "Error=TDataList.Add [" + std::to_string(kDuplicateKey) + "] (" +
                            std::to_string(error.sqlCode()) + ") " + description + "," +
                            platform::join(platform::splitLines(error.text()), " "));
    EXPECT_EQ(error.sqlCode(), -803);
    // A duplicate key is not fatal, so the application keeps running.
    EXPECT_FALSE(dbErrorFatal());
    EXPECT_EQ(m_terminations, 0);
}

TEST_F(DbErrorReportTest, LastReportInTxtEveryReportInLog) {
    // Passing an empty message and a false flag means nothing is shown and no reconnection
    // happens.
    ReportDbError({335544345, -901, "lock conflict on no wait transaction"}, "TDM.First", "",
                  false);
    const std::string first = supportLog(".txt");
    ReportDbError({335544569, -204, "Dynamic SQL Error"}, "TDM.Second", "", false);

    EXPECT_TRUE(m_messages.shown().empty()) << "no operator's message: only the log";
    const std::vector<std::string> log = platform::splitLines(supportLog(".log"));
    const std::vector<std::string> last = platform::splitLines(supportLog(".txt"));
    ASSERT_EQ(log.size(), 4u);
    ASSERT_EQ(last.size(), 2u);
    // Each report is appended to .log, while .txt is rewritten with only the latest, so the log
    // equals the first .txt followed by the second.
    EXPECT_EQ(supportLog(".log"), first + supportLog(".txt"));
    EXPECT_TRUE(platform::startsWith(last[1], "Error=TDM.Second [335544569] (-204) "));
}

TEST_F(DbErrorReportTest, InternalConsistencyFailureEndsTheApplicationOnce) {
    struct Row {
        int connectMode;
        std::string expected;
        const char* source;
    };
    // For this status the box carries the engine description and the restart notice, not the
    // caller's own message.
    const std::string description = GetFbErrorText(kConsistency, -902);
    const Row rows[] = {
        {0, description + kRestartNotice + kStandAloneNotice,
         "stand-alone adds the shared-data note"},
        {1, description + kRestartNotice, "client/server: no note"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        // The previous row ended the application, and that state would silence this row's report
        // unless it is reset.
        resetDbErrorState();
        resetTermination();
        m_messages.clear();
        m_terminations = 0;
        platform::frameworkSettings().ConnectMode = row.connectMode;

        ReportDbError({kConsistency, -902, "internal Firebird consistency check"},
                      "TDM.fnGetAccInfo", "基本情報の取得に失敗しました。\n", true);
        ASSERT_EQ(m_messages.shown().size(), 1u);
        EXPECT_EQ(m_messages.shown()[0].text, row.expected);
        EXPECT_EQ(m_messages.shown()[0].type, MsgType::Error);
        EXPECT_TRUE(dbErrorFatal());
        EXPECT_TRUE(terminationRequested());
        EXPECT_EQ(m_terminations, 1);

        // Reports that arrive while the application closes down leave no trace.
        const std::string logBefore = supportLog(".log");
        // Once the error is fatal, later reports are neither shown nor logged and do not terminate
        // the application again.
        ReportDbError({kDuplicateKey, -803, "duplicate"}, "TDM.fnAccDatClose", "閉じられません。",
                      true);
        ReportDbError({kConsistency, -902, "again"}, "TDM.DeleteLogonInfo", "", true);
        EXPECT_EQ(m_messages.shown().size(), 1u);
        EXPECT_EQ(supportLog(".log"), logBefore);
        EXPECT_EQ(m_terminations, 1);
    }
}

TEST_F(DbErrorReportTest, NetworkFailureReconnectsBothDatabasesOrEndsTheApplication) {
    struct Row {
        const char* name;
        bool reconnect, systemStuck, systemReopens, datasetParams, datasetReopens;
        int systemCloses, systemReconnects, datasetReconnects;
        bool ends;
    };
    // The stuck row shows the reporter giving up after five forced closes without ever
    // reconnecting, and then ending the application.
    const Row rows[] = {
        // name, flag, stuck, sys reopens, params, dat reopens, closes, sys/dat reconnects, ends
        {"server back: both restored silently", true, false, true, true, true, 1, 1, 1, false},
        {"no dataset chosen yet: system only", true, false, true, false, true, 1, 1, 0, false},
        {"server stays away", true, false, false, true, true, 1, 1, 0, true},
        {"dataset cannot be opened again", true, false, true, true, false, 1, 1, 1, true},
        {"system will not close: five attempts", true, true, true, true, true, 5, 0, 0, true},
        {"caller asked for no reconnection: log only", false, false, true, true, true, 0, 0, 0,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        resetDbErrorState();
        resetTermination();
        m_messages.clear();
        m_terminations = 0;
        // A fresh fake resets the counters; the log, however, accumulates across rows, hence the
        // count taken just below.
        m_dm = FakeDataModule{};
        m_dm.systemStuck = row.systemStuck;
        m_dm.systemReopens = row.systemReopens;
        m_dm.datasetParams = row.datasetParams;
        m_dm.datasetReopens = row.datasetReopens;
        const std::size_t linesBefore = platform::splitLines(supportLog(".log")).size();

        ReportDbError({kNetwork, -902, "Unable to complete network request to host \"dbserver\"."},
                      "TDM.fnGetDataBaseVer", "データベースのバージョンの取得に失敗しました。",
                      row.reconnect);

        // Every report adds two log lines, even when the caller asked for no reconnection.
        EXPECT_EQ(platform::splitLines(supportLog(".log")).size(), linesBefore + 2);
        EXPECT_EQ(m_dm.systemCloses, row.systemCloses);
        EXPECT_EQ(m_dm.systemReconnects, row.systemReconnects);
        EXPECT_EQ(m_dm.datasetReconnects, row.datasetReconnects);
        EXPECT_EQ(dbErrorFatal(), row.ends);
        EXPECT_EQ(m_terminations, row.ends ? 1 : 0);
        if (row.ends) {
            ASSERT_EQ(m_messages.shown().size(), 1u);
            EXPECT_EQ(m_messages.shown()[0].text, kNetworkMessage);  // client/server: no note
            EXPECT_EQ(m_messages.shown()[0].type, MsgType::Error);
        } else {
            // After a silent reconnection, or when no reconnection was requested, no box is shown.
            EXPECT_TRUE(m_messages.shown().empty());
        }
    }
}

// Connecting the system database again reports its own failure with the
// reconnect flag; that report must not start a reconnection of its own.
TEST_F(DbErrorReportTest, FailedReconnectionReportsOnceWithoutRecursion) {
    m_dm.systemReopens = false;
    m_dm.duringSystemReconnect = [] {
        ReportDbError({kNetwork, -902, "connection refused"}, "TDM.fnAccDefConnected",
                      "システムデータベースの接続処理に失敗しました。", true);
    };
    ReportDbError({kNetwork, -902, "connection lost"}, "TDM.fnGetSysDef", "", true);

    // The nested report does not start a second reconnection.
    EXPECT_EQ(m_dm.systemReconnects, 1);
    ASSERT_EQ(m_messages.shown().size(), 1u);
    EXPECT_EQ(m_messages.shown()[0].text, kNetworkMessage);
    // Two reports of two lines each: the nested report is logged even though the application is
    // ending.
    EXPECT_EQ(platform::splitLines(supportLog(".log")).size(), 4u);
    EXPECT_EQ(m_terminations, 1);
}

TEST_F(DbErrorReportTest, LogsCarryNoPasswordAndSurviveTextOutsideCodePage932) {
    // Both values after "password=", separated by a comma, become ****, and é, which code page 932
    // lacks, is written as '?'.
    ReportDbError({335544472, -902,
                   "login refused for parameters user_name=HOLMEN password=kaikei2, kaikei; "
                   "file /home/José/hmacc.fdb"},
                  "TDM.fnAccDatConnected", "", true);
    ReportDbErrorOld({335544472, -902, "Password=kaikei"}, "接続できません。");

    for (const std::string& path :
         {m_dir.file("data/log/ErrFbAccess.log"), m_dir.file("FB_ERROR.LOG")}) {
        SCOPED_TRACE(path);
        const std::string log = readLog(path);
        // Neither log may contain the operator's password from the settings or the passwords given
        // in the error texts.
        EXPECT_EQ(log.find("kaikei"), std::string::npos) << log;
    }
    EXPECT_NE(supportLog(".log").find("password=****, ****; file /home/Jos?/hmacc.fdb"),
              std::string::npos)
        << supportLog(".log");
}

// A missing log folder is made when the first entry is written; one that
// cannot be made (a file stands where a folder of its path should be) fails
// the caller.
TEST_F(DbErrorReportTest, LogFolderThatCannotBeWrittenFailsTheCaller) {
    // A file stands where a folder of the log path should be, so the folder cannot be made and the
    // std::system_error reaches the caller.
    platform::writeFileAtomically(m_dir.file("not-a-folder"), "x");
    platform::frameworkSettings().LogDir = m_dir.file("not-a-folder/log");
    EXPECT_THROW(ReportDbError({kDuplicateKey, -803, "x"}, "TDM.x", "失敗しました。", false),
                 std::system_error);
}

TEST_F(DbErrorReportTest, OldStyleReportShowsAndWritesTheParticulars) {
    const std::string description = GetFbErrorText(335544580, -204);
    ReportDbErrorOld({335544345, -901, "lock conflict"}, "更新できません。");
    const std::vector<std::string> statement = {"SELECT * FROM NOTHERE"};
    // When statement lines are given, they take the place of the engine's text in the box.
    ReportDbErrorOld({335544580, -204, "Table unknown\nNOTHERE"}, "読めません。", &statement);

    const std::string shown =
        "読めません。\nErrCode<335544580>  SQLCODE<-204>\nSELECT * FROM NOTHERE\n" + description +
        "\n";
    ASSERT_EQ(m_messages.shown().size(), 2u);
    EXPECT_EQ(m_messages.shown()[0].text,
              "更新できません。\nErrCode<335544345>  SQLCODE<-901>\nlock conflict\n" +
                  GetFbErrorText(335544345, -901) + "\n");
    EXPECT_EQ(m_messages.shown()[1].text, shown);
    EXPECT_EQ(m_messages.shown()[1].type, MsgType::Error);

    // FB_ERROR.TXT holds the shown text, the particulars, then three lines: a timestamp, the
    // computer name and the operator code.
    const std::string last = readLog(m_dir.file("FB_ERROR.TXT"));
    const std::string particulars = std::string("PG_VERSION[") + RENDO_APP_VERSION +
                                    "]\nDB_VERSION[6.1.0]\nSerial[]\nServer[dbserver]\n"
                                    "DatabaseName[/srv/data/0001/hmacc.fdb]\n";
    ASSERT_TRUE(platform::startsWith(last, shown + particulars)) << last;
    const std::vector<std::string> tail =
        platform::splitLines(last.substr(shown.size() + particulars.size()));
    ASSERT_EQ(tail.size(), 3u);
    EXPECT_TRUE(std::regex_match(tail[0], std::regex(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2})")));
    EXPECT_EQ(tail[1], "PC-KEIRI01");
    EXPECT_EQ(tail[2], "100000012");

    const std::string log = readLog(m_dir.file("FB_ERROR.LOG"));
    // FB_ERROR.LOG starts with the first report and ends with the latest report's .txt contents.
    EXPECT_TRUE(platform::endsWith(log, last));
    EXPECT_TRUE(platform::startsWith(log, m_messages.shown()[0].text + particulars));
}

TEST_F(DbErrorReportTest, ShowErrorDetailsLayout) {
    struct Row {
        const char* message;
        const char* details;
        const char* expected;  // nullptr: no box
    };
    // An empty message and empty details show no box. Non-empty details always bring the header,
    // even after an empty message.
    const Row rows[] = {
        {"", "", nullptr},
        {"保存できません。", "", "保存できません。"},
        {"", "disk full", "\n\n[詳細情報]\ndisk full"},
        {"保存できません。", "disk full", "保存できません。\n\n[詳細情報]\ndisk full"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.message) + "|" + row.details);
        m_messages.clear();
        ShowErrorDetails(row.message, row.details, MsgType::Warning);
        if (row.expected == nullptr) {
            EXPECT_TRUE(m_messages.shown().empty());
            continue;
        }
        ASSERT_EQ(m_messages.shown().size(), 1u);
        EXPECT_EQ(m_messages.shown()[0].text, row.expected);
        EXPECT_EQ(m_messages.shown()[0].type, MsgType::Warning);
        EXPECT_EQ(m_messages.shown()[0].buttons, MsgButtons::Ok);
    }
}

// Commas become line breaks for the first 50 parts only; an empty part stays an empty line, as
// "a,,b," shows.
TEST_F(DbErrorReportTest, CommaMessageOnePartPerLineAtMost51) {
    std::vector<std::string> many;
    for (int i = 1; i <= 53; ++i) {
        many.push_back(std::to_string(i));
    }
    std::vector<std::string> expected(many.begin(), many.begin() + 50);
    expected.push_back("51,52,53");  // the remaining text stays on the last line
    struct Row {
        std::string text, expected;
    };
    const Row rows[] = {
        {"科目,補助,部門", "科目\n補助\n部門"},
        {"ひとつ", "ひとつ"},
        {"a,,b,", "a\n\nb\n"},
        {platform::join(many, ","), platform::join(expected, "\n")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        m_messages.clear();
        ShowCommaMessage(row.text, MsgType::Information);
        ASSERT_EQ(m_messages.shown().size(), 1u);
        EXPECT_EQ(m_messages.shown()[0].text, row.expected);
    }
}

}  // namespace
