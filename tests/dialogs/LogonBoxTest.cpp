// The logon dialog and the data-server settings dialog, driven offscreen
// against a system database built from the schema: stand-alone (embedded)
// and client/server (the project's Firebird server on loopback).

#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "data/TEnvironmentFile.h"
#include "db/Database.h"
#include "dialogs/TAppIniCreateBox.h"
#include "dialogs/TLogonBox.h"
#include "dialogs/TServerComputerBox.h"
#include "platform/AtomicFile.h"
#include "platform/FrameworkSettings.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/StringUtil.h"
#include "tests/data/DataModuleFixture.h"
#include "tests/support/WidgetTestSupport.h"

using namespace rendo;
using platform::frameworkSettings;
using rendo::test::querySql;

namespace {

constexpr const char* kPassword = "kaikei-2024";
constexpr const char* kWrongCode =
    "コードまたはパスワードが違います。\n正しいコードまたはパスワードを入力して下さい。";

template <typename T>
T* child(QWidget* w, const char* name) {
    T* found = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// What a person does in the dialog: type, press OK, and the dialog's state
// after each press (it stays open on a refusal).
struct TStep {
    QString code;
    QString password;
    bool expectOpen = true;
};

class LogonBox : public test::DataModuleTest {
protected:
    // Builds an environment file in stand-alone mode (CONNECT 0) whose LOCAL section points at the
    // system data folder, with the database user name lowercased. The SERVER host and folder are
    // left empty, so client mode has nothing to reach until a test fills them in.
    LogonBox() : m_file(m_dir.file("hmzaimu.ini")) {
        QApplication::setApplicationDisplayName(QStringLiteral("連動ﾃﾞｰﾀの作成"));
        const auto& s = frameworkSettings();
        platform::IniFile ini(m_file.path());
        ini.update([&] {
            ini.writeString("APPLICATION", "CONNECT", "0");
            ini.writeString("LOCAL", "HOSTNAME", "");
            ini.writeString("LOCAL", "SYSDIR", s.Sys.SysDataDir);
            ini.writeString("LOCAL", "USER", platform::toLowerAscii(s.Sys.DbUserName));
            ini.writeString("LOCAL", "PASSWORD", s.Sys.DbPassword);
            ini.writeString("SERVER", "HOSTNAME", "");
            ini.writeString("SERVER", "SYSDIR", "");
        });
        // Adds operator 12, with kPassword, to the system database before any dialog exists, so
        // that every logon in these tests has a known operator to find.
        db::Database system;
        test::connect(system, systemDb());
        test::addOperator(system, 10000, 12, "経理 太郎", kPassword, 5);
        system.disconnect();
        auto& settings = frameworkSettings();
        // Resets the operator code to 0 so that a later non-zero value can only have come from a
        // successful logon in the test.
        settings.Sys.OperatorCode = 0;
        settings.DefaultDbUserName = s.Sys.DbUserName;
        settings.DefaultDbPassword = s.Sys.DbPassword;
        // This folder is what the server settings offer when SYSDIR is empty, and it is always the
        // last entry of the data-place list.
        settings.ServerDir = "/var/lib/soranis-rendo-server/data";
    }

    // Opens the dialog modally, runs `act` inside it and returns its result.
    int runDialog(TLogonBox& box, const std::function<void(TLogonBox&)>& act) {
        // A zero-delay single shot fires only once exec() has started its modal loop, so `act`
        // runs with the dialog already shown.
        QTimer::singleShot(0, &box, [&] {
            act(box);
            // If `act` left the dialog open (after a refusal, or because it never pressed OK),
            // done(2) closes it so exec() returns instead of blocking the test forever. Cancel
            // also gives 2.
            if (box.isVisible()) {
                box.done(2);
            }
        });
        return box.exec();
    }

    // Clears both fields first because a refused logon leaves the earlier text in them. keyClicks
    // then goes through the fields' input handling, so a validator filters the typed text just as
    // it would for a person.
    static void type(TLogonBox& box, const QString& code, const QString& password) {
        auto* txtOpCode = child<QLineEdit>(&box, "txtOpCode");
        auto* txtPassword = child<QLineEdit>(&box, "txtPassword");
        txtOpCode->clear();
        txtPassword->clear();
        QTest::keyClicks(txtOpCode, code);
        QTest::keyClicks(txtPassword, password);
    }

    // Built in the initializer list from m_dir, which belongs to the base fixture and so already
    // exists. Every dialog in these tests reads and writes this file.
    TEnvironmentFile m_file;
};

TEST_F(LogonBox, StandAloneLogonClosesWithOneAndRecordsTheMode) {
    TLogonBox box(*m_dm, m_file);
    ASSERT_TRUE(box.CanShow());
    EXPECT_TRUE(child<QRadioButton>(&box, "btnSA")->isChecked());
    EXPECT_FALSE(child<QPushButton>(&box, "btnServerSettei")->isEnabled());
    EXPECT_EQ(box.windowTitle(), "ログイン");
    const int result = runDialog(box, [&](TLogonBox& b) {
        EXPECT_EQ(b.focusWidget(), child<QLineEdit>(&b, "txtOpCode"));
        // The code field accepts only digits: typing "1a2b" leaves "12".
        QTest::keyClicks(child<QLineEdit>(&b, "txtOpCode"), QStringLiteral("1a2b"));
        EXPECT_EQ(child<QLineEdit>(&b, "txtOpCode")->text(), "12") << "digits only";
        QTest::keyClicks(child<QLineEdit>(&b, "txtPassword"), QString::fromLatin1(kPassword));
        test::saveScreenshot(&b, QStringLiteral("logon-standalone"));
        // Enter in the password field only moves focus to OK, so the explicit click below is what
        // submits the logon.
        QTest::keyClick(child<QLineEdit>(&b, "txtPassword"), Qt::Key_Return);
        EXPECT_EQ(b.focusWidget(), child<QPushButton>(&b, "OKBtn"))
            << "Enter in the password moves to OK";
        child<QPushButton>(&b, "OKBtn")->click();
    });
    EXPECT_EQ(result, 1);
    // The recorded operator code is the full value, not the 12 that was typed.
    EXPECT_EQ(frameworkSettings().Sys.OperatorCode, 100000012);
    EXPECT_EQ(frameworkSettings().ConnectMode, 0);
    // The chosen mode is written back to the environment file as well as kept in the settings.
    EXPECT_EQ(platform::IniFile(m_file.path()).readString("APPLICATION", "CONNECT"), "0");
    EXPECT_TRUE(messages().empty());
}

TEST_F(LogonBox, RefusalsKeepTheDialogOpenAndCancelClosesWithTwo) {
    TLogonBox box(*m_dm, m_file);
    const int result = runDialog(box, [&](TLogonBox& b) {
        // Code 9 has no operator, so it is refused as BadCode without ever opening the database.
        type(b, QStringLiteral("9"), QString::fromLatin1(kPassword));
        child<QPushButton>(&b, "OKBtn")->click();
        EXPECT_TRUE(b.isVisible());
        EXPECT_EQ(b.LastResult(), TLogonResult::BadCode);
        EXPECT_FALSE(m_dm->IBDatabaseDEF().connected()) << "refused before the database";
        type(b, QStringLiteral("12"), QStringLiteral("guess"));
        child<QPushButton>(&b, "OKBtn")->click();
        EXPECT_TRUE(b.isVisible());
        EXPECT_EQ(b.LastResult(), TLogonResult::WrongPassword);
        // After a refusal, focus returns to the code field so the person can start again.
        EXPECT_EQ(b.focusWidget(), child<QLineEdit>(&b, "txtOpCode"));
        child<QPushButton>(&b, "CancelBtn")->click();
    });
    EXPECT_EQ(result, 2);
    // A bad code and a wrong password give the same message, so the refusal never reveals which of
    // the two was wrong.
    EXPECT_EQ(messages(), (std::vector<std::string>{kWrongCode, kWrongCode}));
}

TEST_F(LogonBox, StandAloneWithoutItsSystemDatabaseListsTheTwoReasons) {
    // With the system database file gone, the stand-alone connection fails and the dialog stays
    // open with the two-reason message.
    std::filesystem::remove(systemDb());
    TLogonBox box(*m_dm, m_file);
    runDialog(box, [&](TLogonBox& b) {
        type(b, QStringLiteral("12"), QString::fromLatin1(kPassword));
        child<QPushButton>(&b, "OKBtn")->click();
        EXPECT_TRUE(b.isVisible());
    });
    EXPECT_EQ(messages(),
              std::vector<std::string>{"ログイン処理に失敗しました。以下の理由が考えられます。\n"
                                       "１）データファイルが見つからない。\n"
                                       "２）別のプロセスがデータファイルを使用中。"});
}

TEST_F(LogonBox, ClientModeComesFromTheSettingsAndNeedsAServer) {
    // Any non-zero CONNECT value selects client/server. The radio buttons, however, only ever set
    // ConnectMode to 0 or 1, as the clicks below show.
    platform::IniFile(m_file.path()).writeString("APPLICATION", "CONNECT", "2");
    TLogonBox box(*m_dm, m_file);
    EXPECT_TRUE(child<QRadioButton>(&box, "btnCS")->isChecked()) << "any non-zero CONNECT";
    EXPECT_TRUE(child<QPushButton>(&box, "btnServerSettei")->isEnabled());
    runDialog(box, [&](TLogonBox& b) {
        test::saveScreenshot(&b, QStringLiteral("logon-client"));
        type(b, QStringLiteral("12"), QString::fromLatin1(kPassword));
        child<QPushButton>(&b, "OKBtn")->click();
        // The SERVER host name is still empty from the fixture, so the logon stops at NoHost
        // before trying any connection.
        EXPECT_EQ(b.LastResult(), TLogonResult::NoHost);
        child<QRadioButton>(&b, "btnSA")->click();
        EXPECT_FALSE(child<QPushButton>(&b, "btnServerSettei")->isEnabled());
        EXPECT_EQ(frameworkSettings().ConnectMode, 0);
        child<QRadioButton>(&b, "btnCS")->click();
        EXPECT_EQ(frameworkSettings().ConnectMode, 1);
    });
    EXPECT_EQ(messages(),
              std::vector<std::string>{"データサーバーのコンピュータ名が設定されていません。\n"
                                       "[サーバー設定]ボタンを押して正しい情報を入力して下さい。"});
}

TEST_F(LogonBox, ServerSettingsAreCheckedAndSavedFromTheLogon) {
    platform::IniFile(m_file.path()).writeString("APPLICATION", "CONNECT", "1");
    const std::string hosts = m_dir.file("hosts");
    // The hosts entry carries two names and a trailing comment. The browse list therefore reads
    // localhost, dbsrv, dbsrv.office, with dbsrv in row 1.
    platform::writeFileAtomically(hosts,
                                  "127.0.0.1 localhost\n# a comment\n192.0.2.10 dbsrv dbsrv.office "
                                  " # the server\n");
    TLogonBox box(*m_dm, m_file);
    // Must be set before the settings dialog opens, because the browse list is read from this
    // file.
    box.ServerSettings()->SetHostsFile(QString::fromStdString(hosts));
    std::string before;
    runDialog(box, [&](TLogonBox& b) {
        // Cancel leaves the file as it was.
        before = *platform::readFileBytes(m_file.path());
        // The hook must be registered before the click, because the click does not return until
        // the nested modal dialog has closed.
        test::onNextModal([&](QWidget* settings) {
            child<QLineEdit>(settings, "txtHostName")->setText(QStringLiteral("other"));
            child<QPushButton>(settings, "btnCancel")->click();
        });
        child<QPushButton>(&b, "btnServerSettei")->click();
        EXPECT_EQ(*platform::readFileBytes(m_file.path()), before);

        test::onNextModal([&](QWidget* settings) {
            EXPECT_EQ(settings->windowTitle(), "データサーバーの設定");
            // Nothing set yet: the data folder of a server as the package sets it up.
            EXPECT_EQ(child<QComboBox>(settings, "cmbDrive")->currentText(),
                      "/var/lib/soranis-rendo-server/data");
            EXPECT_FALSE(child<QLineEdit>(settings, "txtUserName")->isVisible());
            EXPECT_FALSE(child<QLineEdit>(settings, "txtPassWord")->isVisible());
            test::saveScreenshot(settings, QStringLiteral("server-settings"));
            // An empty host name is refused, the dialog stays open, and this is the only message
            // the test expects.
            child<QPushButton>(settings, "btnOK")->click();  // no host yet
            EXPECT_TRUE(settings->isVisible());
            // "参照" offers the names of the hosts file.
            test::onNextModal([&](QWidget* browse) {
                auto* list = browse->findChild<QListWidget*>("lstComputer");
                ASSERT_NE(list, nullptr);
                test::saveScreenshot(browse, QStringLiteral("server-computer-browse"));
                list->setCurrentRow(1);
                static_cast<QDialog*>(browse)->accept();
            });
            // Picking row 1 in the browse dialog fills the host field with "dbsrv".
            child<QPushButton>(settings, "btnCompShow")->click();
            EXPECT_EQ(child<QLineEdit>(settings, "txtHostName")->text(), "dbsrv");
            // The typed " DBSRV " is stored as "dbsrv": surrounding spaces are dropped and the
            // name is lowercased on save.
            child<QLineEdit>(settings, "txtHostName")->setText(QStringLiteral(" DBSRV "));
            child<QPushButton>(settings, "btnOK")->click();
            EXPECT_FALSE(settings->isVisible());
        });
        child<QPushButton>(&b, "btnServerSettei")->click();
    });
    const platform::IniFile ini(m_file.path());
    EXPECT_EQ(ini.readString("SERVER", "HOSTNAME"), "dbsrv");
    EXPECT_EQ(ini.readString("SERVER", "SYSDIR"), "/var/lib/soranis-rendo-server/data");
    // Saving the settings also writes GOGLOBAL and GROUP as "NO" and USER as the default database
    // user, even though none of them were edited.
    EXPECT_EQ(ini.readString("SERVER", "GOGLOBAL"), "NO");
    EXPECT_EQ(ini.readString("SERVER", "GROUP"), "NO");
    EXPECT_EQ(ini.readString("SERVER", "USER"), frameworkSettings().DefaultDbUserName);
    EXPECT_EQ(messages(),
              std::vector<std::string>{"コンピュータ名が指定されていません。\n入力してください。"});
}

// The data place is a whole folder of the server: the one set, a server's as
// the package sets it up, or one typed; never a root with a fixed folder
// under it.
TEST_F(LogonBox, TheDataPlaceOffersTheFolderSetAndKeepsAChoiceWhole) {
    {
        platform::IniFile ini(m_file.path());
        ini.update([&] {
            ini.writeString("APPLICATION", "CONNECT", "1");
            ini.writeString("SERVER", "HOSTNAME", "DbSrv/3061");
            ini.writeString("SERVER", "SYSDIR", "/srv/Office/data");
            ini.writeString("SERVER", "USER", "sysdba");
        });
    }
    // Snapshot of the file before the dialog opens, compared byte for byte after each refused OK.
    const std::string before = *platform::readFileBytes(m_file.path());
    TLogonBox box(*m_dm, m_file);
    runDialog(box, [&](TLogonBox& b) {
        test::onNextModal([&](QWidget* settings) {
            auto* place = child<QComboBox>(settings, "cmbDrive");
            QStringList items;
            for (int i = 0; i < place->count(); ++i) {
                items << place->itemText(i);
            }
            // The configured folder comes first and the server default second, each as a whole
            // path.
            EXPECT_EQ(items,
                      (QStringList{"/srv/Office/data", "/var/lib/soranis-rendo-server/data"}));
            // A folder not given from the root is refused, the file untouched.
            place->setEditText(QStringLiteral("srv/data"));
            child<QPushButton>(settings, "btnOK")->click();
            EXPECT_TRUE(settings->isVisible());
            EXPECT_EQ(*platform::readFileBytes(m_file.path()), before);
            // A folder the file cannot hold (outside code page 932) is told.
            place->setEditText(QStringLiteral("/srv/\U0001F600"));
            child<QPushButton>(settings, "btnOK")->click();
            EXPECT_TRUE(settings->isVisible());
            EXPECT_EQ(*platform::readFileBytes(m_file.path()), before);
            place->setCurrentIndex(1);
            child<QPushButton>(settings, "btnOK")->click();
            EXPECT_FALSE(settings->isVisible());
        });
        child<QPushButton>(&b, "btnServerSettei")->click();
    });
    const platform::IniFile ini(m_file.path());
    EXPECT_EQ(ini.readString("SERVER", "SYSDIR"), "/var/lib/soranis-rendo-server/data");
    // The host was not edited, yet saving rewrites "DbSrv/3061" as "dbsrv/3061": the case is
    // folded and the "/3061" part is kept as it was.
    EXPECT_EQ(ini.readString("SERVER", "HOSTNAME"), "dbsrv/3061");
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"データの場所には、データサーバー上のフォルダを「/」から"
                                        "始まる形で入力して下さい。",
                                        "次の値には、環境設定ファイルに記録できない文字 "
                                        "(制御文字、Shift_JIS にない文字) が含まれています。\n"
                                        "入力し直して下さい。\n/srv/\U0001F600"}));
}

TEST(ServerComputerBox, HostNamesComeFromTheHostsFileAndThePreviousChoice) {
    test::TempDir dir;
    const std::string hosts = dir.file("hosts");
    platform::writeFileAtomically(hosts,
                                  "127.0.0.1\tlocalhost\n::1 localhost ip6-localhost\n"
                                  "# 10.0.0.1 commented\n192.0.2.10 dbsrv dbsrv.office\n");
    // Tab and space both separate fields. Every name on the IPv6 line is kept, the commented line
    // is skipped, and the previous choice "keiri" is placed first.
    EXPECT_EQ(TServerComputerBox::HostNames(QString::fromStdString(hosts), QStringLiteral("keiri")),
              (QStringList{"keiri", "localhost", "ip6-localhost", "dbsrv", "dbsrv.office"}));
    // A missing hosts file with no previous choice gives an empty list, not an error.
    EXPECT_EQ(TServerComputerBox::HostNames(QStringLiteral("/nonexistent"), QString()),
              QStringList());
}

// Client/server: the SERVER section names the project's test server.
class LogonBoxServer : public LogonBox {
protected:
    void SetUp() override {
        const auto server = test::testServer();
        // Asserting in SetUp stops the test here, before any use of m_server.
        ASSERT_TRUE(server) << "RENDO_TEST_SERVER is not set: run through ctest";
        m_server = *server;
        // The process id plus a per-process counter gives each test its own folder under the
        // server's data folder. Repeated runs therefore never share a database file.
        static int counter = 0;
        m_root = platform::joinPath(m_server.dataFolder, "logon-" + std::to_string(::getpid()) +
                                                             "-" + std::to_string(++counter));
        const std::string sysDir = platform::joinPath(m_root, "data");
        test::copySystemDatabase(platform::joinPath(sysDir, "hmaccdef.fdb"));
        db::Database system;
        // The server is reached with "address:path", the same form the DEF database name is
        // checked against in the client logon test.
        test::connect(system, m_server.address + ":" + platform::joinPath(sysDir, "hmaccdef.fdb"));
        test::addOperator(system, 10000, 12, "経理 太郎", kPassword, 5);
        system.disconnect();
        platform::IniFile ini(m_file.path());
        ini.update([&] {
            ini.writeString("APPLICATION", "CONNECT", "1");
            ini.writeString("SERVER", "HOSTNAME", m_server.address);
            ini.writeString("SERVER", "SYSDIR", sysDir);
        });
    }
    void TearDown() override {
        // Releases m_dm first, which drops its hold on the database, so that removing the folder
        // does not collide with an open connection.
        m_dm.reset();
        std::error_code ignored;
        // Errors are ignored so that a folder that is already gone, or only partly removed, does
        // not fail the teardown.
        std::filesystem::remove_all(m_root, ignored);
    }
    test::TestServer m_server;
    std::string m_root;
};

TEST_F(LogonBoxServer, ClientLogonThroughTheServer) {
    TLogonBox box(*m_dm, m_file);
    const int result = runDialog(box, [&](TLogonBox& b) {
        type(b, QStringLiteral("12"), QStringLiteral("wrong"));
        child<QPushButton>(&b, "OKBtn")->click();
        EXPECT_TRUE(b.isVisible());
        type(b, QStringLiteral("12"), QString::fromLatin1(kPassword));
        child<QPushButton>(&b, "OKBtn")->click();
    });
    EXPECT_EQ(result, 1);
    // Only the wrong-password attempt produces a message. The second attempt connects through the
    // server without any.
    EXPECT_EQ(messages(), std::vector<std::string>{kWrongCode});
    EXPECT_EQ(frameworkSettings().ConnectMode, 1);
    EXPECT_EQ(frameworkSettings().Sys.OperatorCode, 100000012);
    // rfind(..., 0) == 0 checks that the database name starts with the server address followed by
    // a colon.
    EXPECT_EQ(m_dm->IBDatabaseDEF().name().rfind(m_server.address + ":", 0), 0u);
    m_dm->DeleteLogonInfo();
}

TEST_F(LogonBoxServer, AServerThatIsDownListsTheThreeReasons) {
    platform::IniFile(m_file.path()).writeString("SERVER", "HOSTNAME", "127.0.0.1/1");
    TLogonBox box(*m_dm, m_file);
    runDialog(box, [&](TLogonBox& b) {
        type(b, QStringLiteral("12"), QString::fromLatin1(kPassword));
        child<QPushButton>(&b, "OKBtn")->click();
        EXPECT_TRUE(b.isVisible());
    });
    // Told as this system is: the data server, its address and port, the
    // command that says whether it runs; the settings button as it is.
    EXPECT_EQ(messages(),
              std::vector<std::string>{
                  "ログイン処理に失敗しました。以下の理由が考えられます。\n"
                  "１）データサーバー (127.0.0.1) が起動しているか確認して下さい "
                  "(サーバーのコンピュータで rendo-server status)。\n"
                  "２）ログイン画面の[サーバー設定]ボタンを押して正しい情報が設定されているか"
                  "確認して下さい。\n"
                  "３）ファイアウォールが有効の場合は、このコンピュータからデータサーバー "
                  "(127.0.0.1) のポート 1 へ接続できるか確認して下さい。"});
}

// The road that broke a working set-up: the settings opened and closed with
// OK, nothing changed, then the logon. The folder set is one the server
// serves but not one under a fixed suffix; it must survive to the byte.
TEST_F(LogonBoxServer, ServerSettingsConfirmedUnchangedKeepTheFileAndTheLogonWorks) {
    // The file must be unchanged to the byte after the settings are confirmed with OK, not merely
    // hold equal values.
    const std::string before = *platform::readFileBytes(m_file.path());
    const std::string sysDir = platform::IniFile(m_file.path()).readString("SERVER", "SYSDIR");
    TLogonBox box(*m_dm, m_file);
    const int result = runDialog(box, [&](TLogonBox& b) {
        test::onNextModal([&](QWidget* settings) {
            auto* place = child<QComboBox>(settings, "cmbDrive");
            // The folder shown must be SYSDIR exactly as written in SetUp.
            EXPECT_EQ(place->currentText().toStdString(), sysDir);
            test::saveScreenshot(settings, QStringLiteral("server-settings-set"));
            child<QPushButton>(settings, "btnOK")->click();
            EXPECT_FALSE(settings->isVisible());
        });
        child<QPushButton>(&b, "btnServerSettei")->click();
        EXPECT_EQ(*platform::readFileBytes(m_file.path()), before);
        type(b, QStringLiteral("12"), QString::fromLatin1(kPassword));
        child<QPushButton>(&b, "OKBtn")->click();
    });
    EXPECT_EQ(result, 1);
    // The logon through the untouched settings succeeds with no message at all.
    EXPECT_EQ(messages(), std::vector<std::string>{});
    m_dm->DeleteLogonInfo();
}

}  // namespace
