// The logon without its dialog, against the system database's real logon
// procedure (run by the embedded engine).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <functional>

#include "data/TEnvironmentFile.h"
#include "data/TLogonService.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "platform/AtomicFile.h"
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

// The operator's password; the tests check that it never reaches the environment file or the log.
constexpr const char* kPassword = "kaikei-2024";
// Shown both for a wrong password and for a code rejected before the database is asked.
constexpr const char* kWrongCode =
    "コードまたはパスワードが違います。\n正しいコードまたはパスワードを入力して下さい。";

class LogonService : public test::DataModuleTest {
protected:
    // Writes an environment file whose CONNECT starts at 1, so the 0 written by a successful
    // mode-0 logon can be seen. It holds the local system folder and credentials, plus a server
    // host with an empty server data folder.
    LogonService() : m_file(m_dir.file("hmzaimu.ini")) {
        const auto& s = frameworkSettings();
        platform::IniFile ini(m_file.path());
        ini.update([&] {
            ini.writeString("APPLICATION", "CONNECT", "1");
            ini.writeString("LOCAL", "HOSTNAME", "");
            ini.writeString("LOCAL", "SYSDIR", s.Sys.SysDataDir);
            // The user name is stored in lower case. LoadModeSettings upper-cases user names when
            // reading, as the last test shows.
            ini.writeString("LOCAL", "USER", platform::toLowerAscii(s.Sys.DbUserName));
            ini.writeString("LOCAL", "PASSWORD", s.Sys.DbPassword);
            ini.writeString("SERVER", "HOSTNAME", "dbsrv");
            // The client-mode NoDataFolder case depends on this empty server data folder.
            ini.writeString("SERVER", "SYSDIR", "");
        });
        db::Database system;
        test::connect(system, systemDb());
        // Adds an operator in group 10000 with login code 12, the test password and job level 5.
        test::addOperator(system, 10000, 12, "経理 太郎", kPassword, 5);
        system.disconnect();
        // Sets the flags that a successful logon must copy into the settings.
        runSql(systemDb(), "UPDATE OPERATOR SET JIMUSHO=1, OKINIIRI=3, MYNUMBER_ADM=1");
        // The logon starts from the environment step's values.
        auto& settings = frameworkSettings();
        settings.Sys.OperatorCode = 0;
        settings.Sys.OperatorName.clear();
        settings.DefaultDbUserName = s.Sys.DbUserName;
        settings.DefaultDbPassword = s.Sys.DbPassword;
    }

    TEnvironmentFile m_file;
};

TEST_F(LogonService, AnOperatorLogsOnWithCodeAndPassword) {
    TLogonService logon(*m_dm, m_file);
    ASSERT_EQ(logon.Logon(0, "12", kPassword), TLogonResult::LoggedOn);
    const auto& s = frameworkSettings();
    EXPECT_EQ(s.ConnectMode, 0);
    EXPECT_EQ(s.Sys.OperatorCode, 100000012) << "GroupId 10000 × 10000 + login code 12";
    EXPECT_EQ(s.Sys.LoginCode, 12);
    EXPECT_EQ(s.Sys.JobLevel, 5);
    EXPECT_EQ(s.Sys.OperatorName, "経理 太郎");
    EXPECT_EQ(s.Sys.Jimusho, 1);
    EXPECT_EQ(s.Sys.Okiniiri, 3);
    EXPECT_TRUE(s.Sys.MyNumberAdmin);
    EXPECT_EQ(s.Sys.ServerWorkDir, "");
    EXPECT_TRUE(m_dm->IBDatabaseDEF().connected());
    // The logon records this computer's name and the application version in LOGONUSERLIST.
    EXPECT_EQ(querySql(systemDb(),
                       "SELECT PCNAME || ',' || APPVERSION FROM LOGONUSERLIST "
                       "WHERE OPCODE=100000012"),
              "PC-KEIRI01,2");
    // The mode used is written back to the file only after a successful logon.
    EXPECT_EQ(platform::IniFile(m_file.path()).readString("APPLICATION", "CONNECT"), "0");
    EXPECT_TRUE(messages().empty());
    // The password must not appear anywhere in the rewritten environment file.
    EXPECT_EQ(platform::readFileBytes(m_file.path())->find(kPassword), std::string::npos);
}

TEST_F(LogonService, RefusalsKeepTheDialogOpenWithTheirMessage) {
    struct Case {
        const char* why;
        std::function<void()> prepare;
        int mode;
        const char* code;
        const char* password;
        TLogonResult expected;
        std::vector<std::string> shown;
    };
    // Stays connected through the remaining cases, so its LOGONUSERLIST record stays live until a
    // later case deletes it.
    db::Database otherComputer;
    const Case cases[] = {
        {"wrong password (NUM -1)",
         nullptr,
         0,
         "12",
         "guess",
         TLogonResult::WrongPassword,
         {kWrongCode}},
        {"logged on from another computer that is still attached (NUM -3)",
         [&] {
             test::connect(otherComputer, systemDb());
             db::Transaction transaction(otherComputer);
             transaction.start();
             db::Query query(otherComputer, transaction);
             // Ties the record to this connection's own attachment id, so it belongs to an
             // attachment that is still open.
             query.setSql(
                 "INSERT INTO LOGONUSERLIST (OPCODE, PCNAME, ATTACHMENTID) "
                 "VALUES (100000012, 'PC-OTHER', CURRENT_CONNECTION)");
             query.execute();
             transaction.commit();
         },
         0,
         "12",
         kPassword,
         TLogonResult::AlreadyLoggedOn,
         {"指定したユーザーは既にシステムへログインしているため、ログインできませんでした。"}},
        {"wrong passwords in a row must wait (NUM -4)",
         [&] {
             runSql(systemDb(),
                    "UPDATE OR INSERT INTO LOGONFAILURE (GROUPID, OPCODE, FAILURES, LASTFAILURE) "
                    "VALUES (10000, 12, 3, CURRENT_TIMESTAMP) MATCHING (GROUPID, OPCODE)");
         },
         0,
         "12",
         kPassword,
         TLogonResult::TooManyFailures,
         {"パスワードの誤りが続いたため、しばらくの間ログインできません。\n"
          "少し時間をおいてから、もう一度ログインして下さい。"}},
        {"any other answer is refused silently",
         [&] {
             // Clears the other computer's record and replaces the logon procedure with one that
             // answers NUM 5, an answer with no message of its own.
             runSql(systemDb(),
                    "DELETE FROM LOGONUSERLIST;\n"
                    "SET TERM ^ ;\n"
                    "ALTER PROCEDURE LOGONUSERTEST (PCNAME VARCHAR(64), GROUPID "
                    "INTEGER, OPCODE INTEGER, APPVERSION INTEGER, PASWORD VARCHAR(64) "
                    "CHARACTER SET OCTETS) RETURNS (NUM INTEGER, LOGINCODE INTEGER, "
                    "JOBLEVEL INTEGER) AS BEGIN NUM = 5; LOGINCODE = 12; SUSPEND; "
                    "END^\nSET TERM ; ^");
         },
         0,
         "12",
         kPassword,
         TLogonResult::Refused,
         {}},
        {"code 9 is refused before the database is asked",
         [&] { platform::IniFile(m_file.path()).writeString("LOCAL", "SYSDIR", "/nowhere"); },
         0,
         "9",
         kPassword,
         TLogonResult::BadCode,
         {kWrongCode}},
        {"a code that is no number",
         nullptr,
         0,
         "1a",
         kPassword,
         TLogonResult::BadCode,
         {kWrongCode}},
        {"client mode without a server name",
         [&] { platform::IniFile(m_file.path()).writeString("SERVER", "HOSTNAME", ""); },
         1,
         "12",
         kPassword,
         TLogonResult::NoHost,
         {"データサーバーのコンピュータ名が設定されていません。\n"
          "[サーバー設定]ボタンを押して正しい情報を入力して下さい。"}},
        {"client mode without the server's data folder",
         nullptr,
         1,
         "12",
         kPassword,
         TLogonResult::NoDataFolder,
         {"データサーバー上のデータパスが設定されていません。\n"
          "[サーバー設定]ボタンを押して正しい情報を入力して下さい。"}},
        {"stand-alone without a system database: the two reasons",
         [&] {
             // Points SYSDIR at a folder with no system database, so connecting fails and both
             // possible reasons are shown.
             platform::IniFile(m_file.path())
                 .writeString("LOCAL", "SYSDIR", m_dir.file("elsewhere"));
         },
         0,
         "12",
         kPassword,
         TLogonResult::ConnectFailed,
         {"ログイン処理に失敗しました。以下の理由が考えられます。\n"
          "１）データファイルが見つからない。\n"
          "２）別のプロセスがデータファイルを使用中。"}},
    };
    // Database changes made by earlier cases persist; only the environment file is restored before
    // each case.
    const std::string environment = *platform::readFileBytes(m_file.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        m_messages.clear();
        platform::writeFileAtomically(m_file.path(), environment);
        if (c.prepare) {
            c.prepare();
        }
        TLogonService logon(*m_dm, m_file);
        EXPECT_EQ(logon.Logon(c.mode, c.code, c.password), c.expected);
        EXPECT_EQ(messages(), c.shown);
        // A refusal must leave no operator set and the file's mode still at 1.
        EXPECT_EQ(frameworkSettings().Sys.OperatorCode, 0);
        EXPECT_EQ(platform::IniFile(m_file.path()).readString("APPLICATION", "CONNECT"), "1")
            << "the mode is recorded only after a logon";
    }

    m_messages.clear();
    // A SYSDIR of raw 0xFF bytes must make the settings unreadable before any connection is tried.
    m_dir.write("hmzaimu.ini", "[LOCAL]\nSYSDIR=\xff\xff\n");
    TLogonService logon(*m_dm, m_file);
    EXPECT_EQ(logon.Logon(0, "12", kPassword), TLogonResult::SettingsUnreadable);
    EXPECT_EQ(messages(),
              std::vector<std::string>{"iniファイルよりデータベース情報の取得に失敗しました。"});
}

TEST_F(LogonService, ARecordLeftByAProgramThatEndedIsTakenOver) {
    // Stand-alone: one process at a time holds the system database, so the
    // attachment of any record found at logon has ended.
    runSql(systemDb(),
           "INSERT INTO LOGONUSERLIST (OPCODE, PCNAME, ATTACHMENTID) "
           "VALUES (100000012, 'PC-CRASHED', 1)");
    // The leftover record is taken over, so PCNAME becomes this computer's name, or PCNAME-ERROR
    // when that name is empty.
    TLogonService logon(*m_dm, m_file);
    EXPECT_EQ(logon.Logon(0, "12", kPassword), TLogonResult::LoggedOn);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(querySql(systemDb(), "SELECT PCNAME FROM LOGONUSERLIST"),
              frameworkSettings().ComputerName.empty() ? "PCNAME-ERROR"
                                                       : frameworkSettings().ComputerName);
}

TEST_F(LogonService, ALogonThatFailsAfterItsRecordWasWrittenRemovesIt) {
    // The environment file cannot take the mode any more (a full or
    // read-only disk): the logon fails after the procedure wrote its record.
    const std::string folder = m_dir.file("readonly");
    platform::makeFolder(folder);
    const TEnvironmentFile file(folder + "/hmzaimu.ini");
    platform::writeFileAtomically(file.path(), *platform::readFileBytes(m_file.path()));
    // Opens the folder so its immutable flag can be set, which stops the environment file inside
    // it from being rewritten.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    int flags = 0;
    // The comma expression sets the flag only after reading the current flags succeeded. If either
    // ioctl fails, for example without the needed privilege, the test is skipped.
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0 ||
        (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)) {
        ::close(fd);
        GTEST_SKIP() << "this file system cannot make a folder unchangeable";
    }
    TLogonService logon(*m_dm, file);
    const TLogonResult result = logon.Logon(0, "12", kPassword);
    // The flag is cleared before any assertion, so the folder can still be removed when a check
    // fails.
    flags &= ~FS_IMMUTABLE_FL;
    ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    ::close(fd);
    EXPECT_EQ(result, TLogonResult::Failed);
    // The record that the procedure wrote must be gone again.
    EXPECT_EQ(querySql(systemDb(), "SELECT COUNT(*) FROM LOGONUSERLIST"), "0");
    EXPECT_EQ(frameworkSettings().Sys.OperatorCode, 0);
    ASSERT_FALSE(messages().empty());
    EXPECT_TRUE(platform::startsWith(messages()[0], "ログイン処理に失敗しました。"));
}

TEST_F(LogonService, AnUnexpectedDatabaseErrorEndsTheLogonWithoutRevealingThePassword) {
    // Without the logon procedure, calling it raises a database error instead of returning a NUM.
    runSql(systemDb(), "DROP PROCEDURE LOGONUSERTEST");
    TLogonService logon(*m_dm, m_file);
    EXPECT_EQ(logon.Logon(0, "12", kPassword), TLogonResult::Failed);
    EXPECT_EQ(messages(),
              std::vector<std::string>{
                  "ログイン処理に失敗しました。\nソラニス連動コンポーネントを終了します。"});
    const std::string log = lastLog();
    EXPECT_NE(log.find("Error=TLogonBox.OKBtnClick"), std::string::npos);
    // The log names the failing handler but must not contain the password.
    EXPECT_EQ(log.find(kPassword), std::string::npos);
    // The system transaction must not be left open after the failure.
    EXPECT_FALSE(m_dm->IBTransactionDEF().active());
}

TEST_F(LogonService, AModesSettingsKeepThePathsLetterCase) {
    // Mode 1 reads the SERVER section. LOCAL loses USER and PASSWORD, so mode 0 has to fall back
    // on the defaults.
    platform::IniFile ini(m_file.path());
    ini.update([&] {
        ini.writeString("SERVER", "HOSTNAME", "DbSrv");
        ini.writeString("SERVER", "GOGLOBAL", "yes");
        ini.writeString("SERVER", "SYSDIR", "\\Holmen\\Data");
        ini.writeString("SERVER", "USER", "holmen");
        ini.writeString("SERVER", "PASSWORD", "SeCreT");
        ini.deleteKey("LOCAL", "USER");
        ini.deleteKey("LOCAL", "PASSWORD");
    });
    auto& s = frameworkSettings();
    s.GroupFlag = true;
    s.DefaultDbUserName = "default";
    s.DefaultDbPassword = "DEFAULT";
    TLogonService::LoadModeSettings(m_file, 1, s);
    EXPECT_EQ(s.Sys.DbHostName, "DbSrv");
    EXPECT_TRUE(s.GlobalFlag);
    // Reading mode 1 leaves GroupFlag false even though it was set true just before.
    EXPECT_FALSE(s.GroupFlag);
    EXPECT_EQ(s.Sys.SysDataDir, "/Holmen/Data") << "Linux paths are case-sensitive";
    // User names are upper-cased and passwords lower-cased: 'holmen' becomes 'HOLMEN' and 'SeCreT'
    // becomes 'secret'.
    EXPECT_EQ(s.Sys.DbUserName, "HOLMEN");
    EXPECT_EQ(s.Sys.DbPassword, "secret");
    // Mode 0 reads LOCAL, whose HOSTNAME is empty. The defaults 'default' and 'DEFAULT' become
    // 'DEFAULT' and 'default' under the same case rules.
    TLogonService::LoadModeSettings(m_file, 0, s);
    EXPECT_EQ(s.Sys.DbHostName, "");
    EXPECT_FALSE(s.GlobalFlag) << "GOGLOBAL missing counts as NO";
    EXPECT_EQ(s.Sys.DbUserName, "DEFAULT");
    EXPECT_EQ(s.Sys.DbPassword, "default");
}

}  // namespace
