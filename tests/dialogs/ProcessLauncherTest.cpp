// The processing launcher and the form side of its contract.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <stdexcept>

#include "data/TDM.h"
#include "dialogs/TProcessForm.h"
#include "dialogs/TProcessLauncher.h"
#include "platform/MessageDialog.h"
#include "tests/support/WidgetTestSupport.h"

using namespace rendo;

namespace {

// Tests the processing launcher end to end with a recording form. The fixture registers factories
// under names, each test calls LaunchProcess or CreateProcessForm, and TTestForm writes what it
// receives into the shared TSeen record that the assertions read. The record lives in one
// function-local static, so the fixture resets it before every test and the refusal loop resets it
// for each case. Forms are watched through a QPointer that turns null once the form is destroyed,
// and test::waitFor runs events until that happens. The texts of message dialogs are read back
// from the ScriptedMessages member.
constexpr const char* kNoInterface =
    "処理を起動するためのインターフェースが実装されていません。\n"
    "ライブラリのロードに失敗した可能性があります。";

// What the last form saw.
struct TSeen {
    // The lines handed to SetParams, in order, including the line the launcher appends after the
    // caller's.
    std::vector<std::string> params;
    bool modal = false;
    // True when Execute ran under an override cursor of Qt::WaitCursor shape.
    bool busyDuringExecute = false;
    // Null once the form is destroyed; the tests use it to tell whether a form freed itself.
    QPointer<QWidget> form;
    // Returned by the form's count callback; a nonzero value makes the launch refuse because other
    // processings are open.
    int openCount = 0;
    // Copied into the form when it is constructed; true makes the launch refuse with the
    // initialisation message.
    bool initFailed = false;
};
// A function-local static, so the record outlives each form and is reachable from factory
// functions that capture nothing.
TSeen& seen() {
    static TSeen s;
    return s;
}

class TTestForm : public TProcessForm {
public:
    // The lambda reads the record each time it is called, so a test can set openCount before
    // launching and the form sees it.
    TTestForm() : TProcessForm([] { return seen().openCount; }) {
        setWindowTitle(QStringLiteral("データ選択"));
        m_initFailed = seen().initFailed;
        seen().form = this;
    }
    // Records the lines before the base parses them, so the assertions see exactly what the
    // launcher passed.
    void SetParams(const std::vector<std::string>& lines) override {
        seen().params = lines;
        TProcessForm::SetParams(lines);
    }
    // Records the mode and the cursor, then calls the base. For a modal launch the accept is
    // queued on a zero timer, so it runs inside the modal loop the base starts and the launch
    // returns 1 instead of blocking.
    int Execute(bool modal) override {
        seen().modal = modal;
        const QCursor* cursor = QGuiApplication::overrideCursor();
        seen().busyDuringExecute = cursor && cursor->shape() == Qt::WaitCursor;
        if (modal) {
            // The user confirms as soon as the form is up.
            QTimer::singleShot(0, this, [this] { accept(); });
        }
        return TProcessForm::Execute(modal);
    }
};

QObject* createTestForm() {
    return new TTestForm;
}
// Same body as createTestForm but a separate function, so registering it counts as a different
// factory.
QObject* createSecondTestForm() {
    return new TTestForm;
}
// Yields an object that is not a TProcessForm, which the launcher refuses as lacking the
// interface.
QObject* createPlainObject() {
    return new QObject;
}

class ProcessLauncher : public ::testing::Test {
protected:
    ProcessLauncher() {
        seen() = TSeen();
        // The second name registers the same factory again; AClassRegisteredTwiceKeepsItsFirstName
        // shows that this name is never found.
        m_launcher.RegisterProcessForm(&createTestForm, "HmDataSenkaku");
        m_launcher.RegisterProcessForm(&createTestForm, "Second name of the same class");
        m_launcher.RegisterProcessForm(&createPlainObject, "WebMenuL");
    }
    TProcessLauncher m_launcher;
    platform::ScriptedMessages m_messages;
};

TEST_F(ProcessLauncher, ModalLaunchHandsTheParametersAndReturnsTheFormsResult) {
    // The name is matched without regard to case. The parameters are one string split at carriage
    // returns, launch mode 1 appends FormStyle=2 after them, and the queued accept gives the
    // result 1.
    const int result = m_launcher.LaunchProcess(
        "hmdatasenkaku", 1,
        "SyoriType=3\rJyokenSet=1\rDataType=2\rCodeType=0\rDataVerMajor=10\rFormStyle=3");
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(seen().modal);
    EXPECT_EQ(seen().params,
              (std::vector<std::string>{"SyoriType=3", "JyokenSet=1", "DataType=2", "CodeType=0",
                                        "DataVerMajor=10", "FormStyle=3", "FormStyle=2"}))
        << "the launcher's own FormStyle line comes last";
    EXPECT_TRUE(seen().busyDuringExecute) << "the busy cursor is up while the form is made";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "and gone afterwards";
    EXPECT_TRUE(test::waitFor([] { return seen().form.isNull(); }))
        << "the form frees itself when it closes";
    EXPECT_TRUE(m_messages.texts().empty());
}

TEST_F(ProcessLauncher, TheFormReadsTheFirstFormStyleAndItsType) {
    // Two FormStyle lines reach the form: 3 from here and 0 appended for mode 0. FormStyle()
    // reports StayOnTop, so the first one is read.
    m_launcher.LaunchProcess("HmDataSenkaku", 0, "SyoriType=-4\rFormStyle=3\rManualFree=1");
    auto* form = dynamic_cast<TTestForm*>(seen().form.data());
    ASSERT_NE(form, nullptr) << "ManualFree=1 keeps the form after it closes";
    EXPECT_EQ(form->FormStyle(), TProcessForm::TFormStyle::StayOnTop);
    EXPECT_EQ(form->SyoriType(), 0) << "values below 0 are ignored";
    EXPECT_TRUE(form->ManualFree());
    EXPECT_EQ(seen().params.back(), "FormStyle=0") << "mode 0";
    // With ManualFree the close leaves the form alive. The pointer stays set after events run, and
    // the test deletes the form itself.
    form->close();
    QApplication::processEvents();
    EXPECT_FALSE(seen().form.isNull());
    delete form;
}

TEST_F(ProcessLauncher, ModelessLaunchReturnsOneAtOnce) {
    EXPECT_EQ(m_launcher.LaunchProcess("HmDataSenkaku", 0, ""), 1);
    ASSERT_FALSE(seen().form.isNull());
    EXPECT_TRUE(seen().form->isVisible());
    EXPECT_FALSE(seen().modal);
    seen().form->close();
    EXPECT_TRUE(test::waitFor([] { return seen().form.isNull(); }));
}

TEST_F(ProcessLauncher, RefusalsAnswerMinusOne) {
    struct Case {
        const char* why;
        std::string name;
        std::function<void()> prepare;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases{
        {"an empty name", "", nullptr, {}},
        {"a name nobody registered", "HmDataTusin", nullptr, {kNoInterface}},
        {"a form without the interface", "webmenul", nullptr, {kNoInterface}},
        {"a launch while one runs",
         "HmDataSenkaku",
         [] { QGuiApplication::setOverrideCursor(Qt::WaitCursor); },
         {}},
        {"other processings are open",
         "HmDataSenkaku",
         [] { seen().openCount = 1; },
         {"メニュー以外の処理が開いています。\n全ての処理を閉じてから処理を実行してください。"}},
        {"the form failed to initialise",
         "HmDataSenkaku",
         [] { seen().initFailed = true; },
         {"データ選択画面の初期化に失敗しました。\n処理を終了します。"}},
    };
    // Each case starts from a fresh record and no messages. An empty name and an already busy
    // cursor are refused without any message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        seen() = TSeen();
        m_messages.clear();
        if (c.prepare) {
            c.prepare();
        }
        EXPECT_EQ(m_launcher.LaunchProcess(c.name, 1, "SyoriType=3"), -1);
        EXPECT_EQ(m_messages.texts(), c.shown);
        // Pops every override cursor, including the one the busy case pushed, so the next case
        // does not look like a launch already running.
        while (QGuiApplication::overrideCursor()) {
            QGuiApplication::restoreOverrideCursor();
        }
        EXPECT_TRUE(test::waitFor([] { return seen().form.isNull(); })) << "no form left behind";
    }
}

TEST_F(ProcessLauncher, AClassRegisteredTwiceKeepsItsFirstName) {
    // The fixture's second name for createTestForm yields nothing.
    EXPECT_EQ(m_launcher.CreateProcessForm("Second name of the same class"), nullptr);
    // The same name in another case: names match without regard to case, and the earlier
    // registration still answers.
    m_launcher.RegisterProcessForm(&createSecondTestForm, "HMDATASENKAKU");
    QObject* first = m_launcher.CreateProcessForm("HmDataSenkaku");
    EXPECT_NE(first, nullptr) << "a name is found by its first registration";
    delete first;
}

TEST_F(ProcessLauncher, TheDataModulesDeferredLaunchGoesThroughTheHook) {
    TDM dm;
    dm.ProcessLaunchHook = m_launcher.Hook();
    // Arming stores the name, mode and parameters and enables the timer; nothing launches yet.
    dm.TimerSyoriKidou().arm("HmDataSenkaku", 1, "SyoriType=3");
    EXPECT_TRUE(dm.TimerSyoriKidou().enabled());
    QApplication::processEvents();
    EXPECT_TRUE(seen().params.empty()) << "nothing runs before the timer fires";
    // The application's event loop fires the timer after its interval.
    QTimer::singleShot(TSyoriKidouTimer::kIntervalMs, qApp, [&dm] {
        if (dm.TimerSyoriKidou().enabled()) {
            dm.TimerSyoriKidou().fire();
        }
    });
    ASSERT_TRUE(test::waitFor([] { return !seen().params.empty(); }));
    EXPECT_EQ(seen().params.front(), "SyoriType=3");
    EXPECT_TRUE(seen().modal);
    // Firing disables the timer and clears its stored name and parameters, so it launches only
    // once.
    EXPECT_FALSE(dm.TimerSyoriKidou().enabled()) << "once";
    EXPECT_TRUE(dm.TimerSyoriKidou().name().empty());
    EXPECT_TRUE(dm.TimerSyoriKidou().params().empty());
}

class TThrowingForm : public TTestForm {
public:
    // Throws from Execute after the form exists and the busy cursor is up.
    int Execute(bool) override { throw std::runtime_error("the form failed"); }
};

QObject* createThrowingForm() {
    return new TThrowingForm;
}

TEST_F(ProcessLauncher, AFormWhoseExecuteThrowsIsFreedAndTheErrorPassesOn) {
    m_launcher.RegisterProcessForm(&createThrowingForm, "Throws");
    // The exception passes through the launcher. The form pointer is already null without waiting
    // for events, and no override cursor remains.
    EXPECT_THROW(m_launcher.LaunchProcess("Throws", 1, ""), std::runtime_error);
    EXPECT_TRUE(seen().form.isNull()) << "no form left behind";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
