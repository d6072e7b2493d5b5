// The Qt faces of the message dialog and the save dialog.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>

#include "controls/TMessageBox2.h"
#include "controls/TSaveDialog.h"
#include "platform/FrameworkSettings.h"
#include "platform/MessageDialog.h"
#include "tests/support/WidgetTestSupport.h"

using namespace rendo;
using platform::MsgButtons;
using platform::MsgResult;
using platform::MsgType;

namespace {

// Drives the Qt message face that TMessageBox2::Install sets up, and the save dialog, through
// test::onNextModal. That helper hands the next modal widget to a callback, which reads the widget
// and then answers it. The callback fills a TSeen, so the test body can check what the box showed
// after platform::showMessage returns. The MessageDialog fixture resets the framework settings and
// installs the face before each test, and sets an empty presenter afterwards. The save dialog
// tests use no fixture: one queues its answers in advance, and the other lets the real dialog open
// and expects no name back.
struct TSeen {
    QString title;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
};

// Opens one message through the installed Qt face, looks at the box, presses
// the button whose text starts with `press` (or closes it) and returns what
// the caller got.
MsgResult showAndPress(const char* text, MsgType type, MsgButtons buttons, const QString& press,
                       TSeen& seen, const QString& screenshot = {}) {
    // The callback is registered before showMessage is called, because the box is modal and
    // showMessage only returns once the box has been answered.
    test::onNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // A failed ASSERT_NE returns from this void lambda only, not from the test.
        ASSERT_NE(box, nullptr);
        seen.title = box->windowTitle();
        seen.icon = box->icon();
        seen.text = box->text();
        for (QAbstractButton* b : box->buttons()) {
            seen.buttons << b->text();
        }
        if (!screenshot.isEmpty()) {
            test::saveScreenshot(box, screenshot);
        }
        for (QAbstractButton* b : box->buttons()) {
            // The captions carry a mnemonic suffix, so startsWith lets "はい" match "はい(&Y)". An
            // empty press matches nothing, so control falls through to reject, which stands for
            // the close box.
            if (!press.isEmpty() && b->text().startsWith(press)) {
                b->click();
                return;
            }
        }
        box->reject();
    });
    return platform::showMessage(text, type, buttons);
}

class MessageDialog : public ::testing::Test {
protected:
    // The settings are reset before each test, so a value set by an earlier test, such as
    // OptionURL, does not carry over.
    MessageDialog() {
        platform::resetFrameworkSettings();
        TMessageBox2::Install();
    }
    // An empty presenter is set here, so the face that Install set does not outlive the fixture.
    ~MessageDialog() override { platform::setMessagePresenter({}); }
};

// Each case pairs a message kind and a button set with the icon, captions and answer expected. The
// last case closes the box without a button and expects No.
TEST_F(MessageDialog, KindsAndButtonsShowInJapaneseAndAnswer) {
    struct Case {
        MsgType type;
        MsgButtons buttons;
        QMessageBox::Icon icon;
        QStringList texts;
        QString press;
        MsgResult expected;
        const char* screenshot;
    };
    const std::vector<Case> cases{
        {MsgType::Confirmation,
         MsgButtons::YesNo,
         QMessageBox::Question,
         {"はい(&Y)", "いいえ(&N)"},
         "いいえ",
         MsgResult::No,
         "message-confirmation"},
        {MsgType::Information,
         MsgButtons::YesNo,
         QMessageBox::Information,
         {"はい(&Y)", "いいえ(&N)"},
         "はい",
         MsgResult::Yes,
         nullptr},
        {MsgType::Warning,
         MsgButtons::Ok,
         QMessageBox::Warning,
         {"OK"},
         "OK",
         MsgResult::Ok,
         "message-warning"},
        {MsgType::Error,
         MsgButtons::Yes,
         QMessageBox::Critical,
         {"はい(&Y)"},
         "はい",
         MsgResult::Yes,
         "message-error"},
        {MsgType::Confirmation,
         MsgButtons::OkCancel,
         QMessageBox::Question,
         {"OK", "キャンセル"},
         "キャンセル",
         MsgResult::Cancel,
         nullptr},
        // Closed with its close box: the cautious answer.
        {MsgType::Confirmation,
         MsgButtons::YesNo,
         QMessageBox::Question,
         {"はい(&Y)", "いいえ(&N)"},
         "",
         MsgResult::No,
         nullptr},
    };
    // The trace labels any failure with the expected captions, which tells the cases apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.join(",").toStdString());
        TSeen seen;
        // Every case uses the same two-line text, so the check on the newline below covers every
        // kind of message.
        const MsgResult got = showAndPress(
            "[キャンセル]"
            "ボタンが押されました。\n連動データの作成ウィザードを終了してもよろしいですか？",
            c.type, c.buttons, c.press, seen, c.screenshot ? QString(c.screenshot) : QString());
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(seen.icon, c.icon);
        // Sorted copies compare the set of captions, so the check does not depend on the order in
        // which the box lays out its buttons.
        QStringList sortedSeen = seen.buttons;
        QStringList sortedWanted = c.texts;
        sortedSeen.sort();
        sortedWanted.sort();
        EXPECT_EQ(sortedSeen, sortedWanted);
        // The text after the newline must still be there, which shows the box keeps the whole
        // message rather than only its first line.
        EXPECT_TRUE(seen.text.contains(QStringLiteral("\n連動データ")));
    }
}

// A message that lists thousands of assets keeps to the screen: its first
// lines, a line that counts the rest, and the whole text in the details.
TEST_F(MessageDialog, AMessageOfThousandsOfLinesStaysOnTheScreen) {
    // The text is a heading plus 5000 asset lines, each ending in a newline, so the whole text
    // ends with a newline too.
    std::string text = "次の資産を確かめてください。\n";
    for (int i = 1; i <= 5000; ++i) {
        text += "資産名:備品" + std::to_string(i) + "\n";
    }
    int height = 0, screenHeight = 0;
    QString shown, details;
    test::onNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        height = box->frameGeometry().height();
        screenHeight = box->screen()->availableGeometry().height();
        shown = box->text();
        details = box->detailedText();
        test::saveScreenshot(box, QStringLiteral("message-thousands-of-lines"));
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(platform::showMessage(text, MsgType::Warning), MsgResult::Ok);
    EXPECT_GT(height, 0);
    // The box may take at most half of the available screen height, however long the text is.
    EXPECT_LE(height, screenHeight / 2);
    // The kept part has a fixed number of newlines whatever the input length. The count line comes
    // last, names the 4986 lines left out, and has no newline after it.
    EXPECT_EQ(shown.count(QLatin1Char('\n')), 17);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("（ほか 4986 行は「詳細を表示」で表示されます）")))
        << shown.toStdString();
    // The details hold the input unchanged, trailing newline included.
    EXPECT_EQ(details, QString::fromStdString(text));
}

TEST_F(MessageDialog, TheFrameworkInformationBoxLinksTheOptionAddress) {
    // The fixture reset at the start of the next test undoes this setting.
    platform::frameworkSettings().OptionURL = "https://holmen.example/option";
    TSeen seen;
    test::onNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        test::saveScreenshot(box, QStringLiteral("message-information-link"));
        box->accept();
    });
    // The placeholder part becomes a link to OptionURL, and the parts are joined with <br>, as the
    // checks on the text below show.
    TMessageBox2::ShowInformation(
        {QStringLiteral("共有データを取得しました。"), QStringLiteral("[_URL_Opt_]")});
    // The title and the icon come from ShowInformation itself; nothing passed in sets them.
    EXPECT_EQ(seen.title, "情報");
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    EXPECT_TRUE(seen.text.contains(QStringLiteral("<a href=\"https://holmen.example/option\">")));
    EXPECT_TRUE(seen.text.startsWith(QStringLiteral("共有データを取得しました。<br>")));
}

TEST_F(MessageDialog, ScriptedAnswersStillDriveFlowsWithoutABox) {
    // While a ScriptedMessages exists, showMessage takes its queued answer and records the text
    // without opening a box, even though the fixture has installed the Qt face.
    platform::ScriptedMessages script;
    script.answer(MsgResult::Yes);
    EXPECT_EQ(platform::showMessage("よろしいですか？", MsgType::Confirmation, MsgButtons::YesNo),
              MsgResult::Yes);
    EXPECT_EQ(script.texts(), std::vector<std::string>{"よろしいですか？"});
}

TEST(SaveDialog, QueuedNamesAnswerAndTheOptionsAreKept) {
    // Queued answers are used in order: the first call gets the name, and the second gets nullopt,
    // which stands for a cancelled dialog.
    TSaveDialog::SetNextFileName(QStringLiteral("/tmp/st14.xml"));
    TSaveDialog::SetNextFileName(std::nullopt);
    TSaveDialog::TOptions options;
    options.title = QStringLiteral("中間ﾌｧｲﾙの指定");
    // QtFilter turns pipe-separated description and pattern pairs into Qt's ";;" form. The pattern
    // replaces the one in the description, so "(*.xml)|*.XML" becomes "(*.XML)", and a space is
    // inserted before "(*.*)".
    options.filter =
        TSaveDialog::QtFilter(QStringLiteral("中間ﾌｧｲﾙ (*.xml)|*.XML|すべてのﾌｧｲﾙ(*.*)|*.*"));
    options.defaultSuffix = QStringLiteral("xml");
    // The answer comes from the queue, yet the options passed are still kept and can be read back
    // through LastOptions.
    EXPECT_EQ(TSaveDialog::GetSaveFileName(nullptr, options), QStringLiteral("/tmp/st14.xml"));
    EXPECT_EQ(TSaveDialog::GetSaveFileName(nullptr, options), std::nullopt);
    EXPECT_EQ(TSaveDialog::LastOptions().title, "中間ﾌｧｲﾙの指定");
    EXPECT_EQ(options.filter, "中間ﾌｧｲﾙ (*.XML);;すべてのﾌｧｲﾙ (*.*)");
}

TEST(SaveDialog, TheRealDialogOpensWithItsTitleAndFilters) {
    TSaveDialog::TOptions options;
    options.title = QStringLiteral("中間ﾌｧｲﾙの指定");
    options.folder = QStringLiteral("/tmp");
    options.filter =
        TSaveDialog::QtFilter(QStringLiteral("中間ﾌｧｲﾙ (*.xml)|*.XML|すべてのﾌｧｲﾙ(*.*)|*.*"));
    options.defaultSuffix = QStringLiteral("xml");
    QString title;
    test::onNextModal([&](QWidget* modal) {
        title = modal->windowTitle();
        modal->resize(640, 400);
        test::saveScreenshot(modal, QStringLiteral("save-dialog"));
    });
    // No file is chosen in the real dialog, so it returns no name.
    EXPECT_EQ(TSaveDialog::GetSaveFileName(nullptr, options), std::nullopt);
    EXPECT_EQ(title, "中間ﾌｧｲﾙの指定");
}

}  // namespace
