// The program as the wizard, in this process and offscreen: the entry's
// refusals, the command line, the window built in its order, the logon at
// the first showing against the sample installation, and the ways out with
// their result codes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "app/TForm1.h"
#include "app/TLaunchArguments.h"
#include "app/TWizardApplication.h"
#include "controls/TxWizard.h"
#include "platform/FrameworkSettings.h"
#include "platform/MessageDialog.h"
#include "platform/NamedMutex.h"
#include "tests/app/TestInstallation.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/WidgetTestSupport.h"

using namespace rendo;
using platform::MsgResult;

namespace {

const std::string kProgram = RENDO_BIN_DIR "/soranis-rendo";

TEST(LaunchArguments, TheOneArgumentOfTheParent) {
    struct Case {
        std::vector<std::string> arguments;
        bool refused;
        bool fromParent;
        std::uint32_t window, message, word;
        std::string file;
    };
    const std::vector<Case> cases{
        {{}, false, false, 0, 0, 0, ""},
        {{"4194311,32868,3,/home/keiri/st14.xml"},
         false,
         true,
         4194311,
         32868,
         3,
         "/home/keiri/st14.xml"},
        {{"4194311,32868,3"}, false, true, 4194311, 32868, 3, ""},  // three values: no file
        {{"-2,1,2,f"}, false, true, 0xFFFFFFFEu, 1, 2, "f"},        // a signed handle
        {{"4194311,32868,3,/a b.xml", "extra"}, true, false, 0, 0, 0, ""},
        {{"0x400007,32868,3,f"}, true, false, 0, 0, 0, ""},  // not decimal
        {{"4194311,,3,f"}, true, false, 0, 0, 0, ""},        // an empty value
        {{"4194311"}, true, false, 0, 0, 0, ""},             // values missing
        {{"99999999999,1,2,f"}, true, false, 0, 0, 0, ""},   // beyond 32 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
        const TLaunchArguments a = TLaunchArguments::Parse(c.arguments);
        EXPECT_EQ(a.refused, c.refused);
        EXPECT_EQ(a.fromParent, c.fromParent);
        EXPECT_EQ(a.parentWindow, c.window);
        EXPECT_EQ(a.message, c.message);
        EXPECT_EQ(a.word, c.word);
        EXPECT_EQ(a.outputFile, c.file);
    }
}

// The sample installation and a mutex folder of this test's own.
class Wizard : public ::testing::Test {
protected:
    Wizard()
        : m_runtime("XDG_RUNTIME_DIR", m_dir.path()),
          m_common("RENDO_COMMON_APPDATA", test::TestInstallation::Shared().commonAppData),
          m_registry("RENDO_REGISTRY", test::TestInstallation::Shared().registryFile),
          m_docs("XDG_DOCUMENTS_DIR", m_dir.path()) {
        platform::resetFrameworkSettings();
    }
    ~Wizard() override { platform::resetFrameworkSettings(); }

    // Answers the logon dialog when it opens.
    static void logOnWhenAsked(const char* code, const char* password) {
        test::onNextModal(
            [=](QWidget* logon) {
                test::saveScreenshot(logon, QStringLiteral("wizard-logon"));
                logon->findChild<QLineEdit*>("txtOpCode")->setText(QString::fromLatin1(code));
                logon->findChild<QLineEdit*>("txtPassword")->setText(QString::fromLatin1(password));
                logon->findChild<QPushButton*>("OKBtn")->click();
            },
            30000);
    }

    // Runs `act` on the wizard window once it is shown and logged on (polled
    // from the event loop that the wizard runs).
    static void whenWizardShown(std::function<void(TForm1*)> act) {
        auto* timer = new QTimer(qApp);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
            if (QApplication::activeModalWidget()) {
                return;
            }
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* form = qobject_cast<TForm1*>(w);
                if (form && form->isVisible() && form->LoggedOn()) {
                    timer->stop();
                    timer->deleteLater();
                    act(form);
                    return;
                }
            }
        });
        timer->start(50);
    }

    test::TempDir m_dir;
    test::ScopedEnv m_runtime;
    test::ScopedEnv m_common;
    test::ScopedEnv m_registry;
    test::ScopedEnv m_docs;
    platform::ScriptedMessages m_messages;
};

TEST_F(Wizard, OtherProgramsRunningKeepItFromStarting) {
    struct Case {
        const char* mutex;
        const char* message;
    };
    const std::vector<Case> cases{
        {"MARANTO000", "Corvale財務が起動しています。同時に起動することは出来ません。"},
        {"MARANTO_TOOLS", "Corvale財務ツールが起動しています。同時に起動することは出来ません。"},
        {"SORANIS_RENDO", "アプリケーションは既に起動しています。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mutex);
        m_messages.clear();
        platform::NamedMutex held;
        ASSERT_TRUE(held.Create(c.mutex));
        EXPECT_EQ(TWizardApplication::Run({}, kProgram), TForm1::kNotCompleted);
        EXPECT_EQ(m_messages.texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(m_messages.shown().front().type, platform::MsgType::Information);
    }
    EXPECT_FALSE(platform::NamedMutex::Exists("SORANIS_RENDO")) << "released when it ends";
}

TEST_F(Wizard, BadCommandLinesAndAMissingApplicationFileEndIt) {
    const std::string refused = TLaunchArguments::kRefusedMessage;
    struct Case {
        std::vector<std::string> arguments;
        std::string program;
        std::string message;
    };
    const std::vector<Case> cases{
        {{"1,2,3,/a", "b.xml"}, kProgram, refused},
        {{"window,1,2,/a.xml"}, kProgram, refused},
        {{}, m_dir.file("soranis-rendo"), "AppInfo.ini"},
    };
    for (const Case& c : cases) {
        m_messages.clear();
        EXPECT_EQ(TWizardApplication::Run(c.arguments, c.program), TForm1::kNotCompleted);
        ASSERT_EQ(m_messages.texts().size(), 1u);
        EXPECT_NE(m_messages.texts().front().find(c.message), std::string::npos)
            << m_messages.texts().front();
        EXPECT_EQ(m_messages.shown().front().type, platform::MsgType::Error);
    }
}

TEST_F(Wizard, ALogonThatIsCancelledEndsItNotCompleted) {
    test::onNextModal([](QWidget* logon) { logon->findChild<QPushButton*>("CancelBtn")->click(); },
                      30000);
    EXPECT_EQ(TWizardApplication::Run({}, kProgram), TForm1::kNotCompleted);
    EXPECT_TRUE(m_messages.texts().empty()) << "ends without a message";
}

TEST_F(Wizard, ItShowsItsPagesAndCancelEndsItCancelled) {
    logOnWhenAsked("12", "tanto");
    QStringList pages;
    QString caption;
    QString intro;
    whenWizardShown([&](TForm1* form) {
        caption = form->windowTitle();
        pages = form->Wizard1()->Pages();
        intro = form->findChild<QPlainTextEdit*>("Memo1a")->toPlainText();
        EXPECT_EQ(form->size(), QSize(677, 439));
        EXPECT_EQ(platform::frameworkSettings().Sys.OperatorCode, 100000012);
        auto* next = form->findChild<QPushButton*>("Button2");
        for (const QString& page : pages) {
            EXPECT_EQ(form->Wizard1()->ActivePage(), page);
            test::saveScreenshot(form, QStringLiteral("wizard-") + page);
            next->click();
        }
        m_messages.answer(MsgResult::No);
        m_messages.answer(MsgResult::Yes);
        form->findChild<QPushButton*>("btnCancel")->click();  // answered No: stays
        EXPECT_TRUE(form->isVisible());
        form->findChild<QPushButton*>("btnCancel")->click();
    });
    const int result = TWizardApplication::Run({}, kProgram);
    EXPECT_EQ(result, TForm1::kCancelled);
    EXPECT_EQ(pages, (QStringList{"page1", "page2", "page4", "page5"}));
    EXPECT_EQ(caption, "所得税のソラニス from Corvale財務（減価償却）");
    EXPECT_EQ(intro,
              "『Corvale財務』から『所得税のソラニス（減価償却）』へデータを連動させるための\n"
              "中間ファイルを作成します。");
    ASSERT_EQ(m_messages.texts().size(), 2u);
    EXPECT_EQ(m_messages.texts()[0],
              "[キャンセル]ボタンが押されました。\n"
              "連動データの作成ウィザードを終了してもよろしいですか？\n");
}

TEST_F(Wizard, StartedByAParentItHasNoFilePageAndItsCloseBoxCancels) {
    logOnWhenAsked("12", "tanto");
    QStringList pages;
    QString intro;
    whenWizardShown([&](TForm1* form) {
        pages = form->Wizard1()->Pages();
        intro = form->findChild<QPlainTextEdit*>("Memo1a")->toPlainText();
        form->close();  // as the close box does
    });
    // No display here: the parent's window cannot be reached, which never stops the wizard.
    const int result = TWizardApplication::Run({"0,32868,3,/tmp/st14.xml"}, kProgram);
    EXPECT_EQ(result, TForm1::kCancelled);
    EXPECT_EQ(pages, (QStringList{"page1", "page2", "page5"}));
    EXPECT_EQ(intro,
              "『Corvale財務』から『所得税のソラニス（減価償却）』へデータの連動をおこないます。");
}

}  // namespace
