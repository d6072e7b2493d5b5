// The wizard with a scripted person, for the launch-contract test under
// Xvfb: started by tools/rendo-parent with the parent's one argument, it runs
// the real entry (mutexes, window, logon, close, parent notification) on the
// X server and does what RENDO_DRIVER_SCENARIO says:
//   cancel        log on, press Cancel and answer Yes      (result 1)
//   closebox      log on, close the window by its close box (result 1)
//   logon-cancel  cancel the logon dialog                   (result 2)
//   created       log on, choose the dataset in RENDO_DRIVER_DATASET (the
//                 data selection dialog is a script here), go on to the
//                 summary and finish: the real finishing writes the file
//                 where the parent asked for it                (result 0)
//   wait          log on, make the file RENDO_DRIVER_MARKER and wait (for a
//                 signal that ends the wizard)
// Without a parent it runs the wizard just the same (offscreen, for the tests
// that end it from outside).

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <string>

#include "app/TForm1.h"
#include "app/TWizardApplication.h"
#include "dialogs/IProcessForm.h"
#include "dialogs/TProcessLauncher.h"
#include "platform/AtomicFile.h"
#include "platform/FrameworkSettings.h"
#include "platform/MessageDialog.h"

using namespace rendo;

namespace {

// The data selection dialog as a script: it chooses RENDO_DRIVER_DATASET.
struct TScriptedSelection : QObject, IProcessForm {
    int Execute(bool) override {
        deleteLater();
        const char* folder = std::getenv("RENDO_DRIVER_DATASET");
        if (!folder || !*folder) {
            return 2;
        }
        platform::frameworkSettings().Sys.CurrentDataPath = folder;
        return 1;
    }
    void SetParams(const std::vector<std::string>&) override {}
    static QObject* Create() { return new TScriptedSelection; }
};

void act(const std::string& scenario, QTimer* timer) {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (modal->objectName() == QLatin1String("TLogonBox")) {
            if (scenario == "logon-cancel") {
                modal->findChild<QPushButton*>("CancelBtn")->click();
                return;
            }
            modal->findChild<QLineEdit*>("txtOpCode")->setText(QStringLiteral("12"));
            modal->findChild<QLineEdit*>("txtPassword")->setText(QStringLiteral("tanto"));
            modal->findChild<QPushButton*>("OKBtn")->click();
        }
        return;
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* form = qobject_cast<TForm1*>(w);
        if (!form || !form->isVisible() || !form->LoggedOn()) {
            continue;
        }
        timer->stop();
        if (scenario == "cancel") {
            form->findChild<QPushButton*>("btnCancel")->click();
        } else if (scenario == "closebox") {
            form->close();
        } else if (scenario == "wait") {
            const char* marker = std::getenv("RENDO_DRIVER_MARKER");
            platform::writeFileAtomically(marker ? marker : "", "logged on\n");
        } else if (scenario == "created") {
            auto* next = form->findChild<QPushButton*>("Button2");
            next->click();  // page2
            form->findChild<QPushButton*>("btnDataSentaku")->click();
            next->click();  // the summary (a parent has no file page)
            next->click();  // 完了: the file is written, the window closes
        }
        return;
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const char* scenario = std::getenv("RENDO_DRIVER_SCENARIO");
    const std::string what = scenario ? scenario : "cancel";
    platform::ScriptedMessages messages;
    messages.answer(platform::MsgResult::Yes);  // the Cancel question
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { act(what, &timer); });
    timer.start(100);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.push_back(argv[i]);
    }
    const int result = TWizardApplication::Run(
        arguments, RENDO_BIN_DIR "/soranis-rendo", [](TProcessLauncher& launcher) {
            launcher.RegisterProcessForm(&TScriptedSelection::Create, "HmDataSenkaku");
        });
    for (const std::string& text : messages.texts()) {
        std::fprintf(stderr, "message: %s\n", text.c_str());
    }
    return result;
}
