#include "app/TWizardApplication.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "app/TForm1.h"
#include "app/TRunningWizard.h"
#include "app/TWizardInterrupts.h"
#include "controls/TMessageBox2.h"
#include "data/AppTermination.h"
#include "data/TDM.h"
#include "dialogs/TDataSentakuBox.h"
#include "dialogs/TDataStateWindow.h"
#include "dialogs/TProcessLauncher.h"
#include "platform/MessageDialog.h"
#include "platform/NamedMutex.h"

namespace rendo {

using platform::MsgType;
using platform::NamedMutex;

namespace {

constexpr const char* kTitle = "連動ﾃﾞｰﾀの作成";

// The data module's two timers run on the event loop.
void driveTimers(TDM& dm, QObject* owner) {
    dm.TimerFormClose().setPoster([](TFormCloseTimer::WindowHandle handle) {
        if (QWidget* window = QWidget::find(WId(handle))) {
            window->close();
        }
    });
    auto* timer = new QTimer(owner);
    timer->setInterval(TSyoriKidouTimer::kIntervalMs);
    QObject::connect(timer, &QTimer::timeout, owner, [&dm] {
        if (dm.TimerFormClose().enabled()) {
            dm.TimerFormClose().fire();
        }
        if (dm.TimerSyoriKidou().enabled()) {
            dm.TimerSyoriKidou().fire();
        }
    });
    timer->start();
}

}  // namespace

bool TWizardApplication::DisplayAvailable() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            return true;
        }
    }
    return false;
}

int TWizardApplication::Run(const std::vector<std::string>& arguments,
                            const std::string& programFile,
                            const TFormRegistration& registerForms) {
    QApplication::setApplicationName(QStringLiteral("soranis-rendo"));
    QApplication::setApplicationDisplayName(QString::fromUtf8(kTitle));
    // Every window carries the program's icon (the one the menu shows).
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/soranis-rendo-%1.png").arg(size), QSize(size, size));
    }
    QApplication::setWindowIcon(icon);
    TMessageBox2::LoadJapaneseTranslation();
    // Messages open as message boxes, and the data selection's state boxes as
    // their list windows, unless a presenter is in place already (a test's
    // scripted answers, which then see the state boxes as messages too).
    if (platform::MessagePresenter previous =
            platform::setMessagePresenter(&TMessageBox2::Present)) {
        platform::setMessagePresenter(std::move(previous));
    } else {
        TDataStateWindow::Install();
    }

    // Other programs first: the accounting application, its tools, a second copy.
    struct TRefusal {
        const char* mutex;
        const char* message;
    };
    for (const TRefusal& r :
         {TRefusal{kAccountingMutex,
                   "Corvale財務が起動しています。同時に起動することは出来ません。"},
          TRefusal{kToolsMutex,
                   "Corvale財務ツールが起動しています。同時に起動することは出来ません。"},
          TRefusal{kOwnMutex, "アプリケーションは既に起動しています。"}}) {
        if (NamedMutex::Exists(r.mutex)) {
            // The copy that runs comes to the front, where the user looks.
            if (std::string_view(r.mutex) == kOwnMutex) {
                TRunningWizard::BringToFront();
            }
            platform::showMessage(r.message, MsgType::Information);
            return TForm1::kNotCompleted;
        }
    }
    NamedMutex own;
    if (!own.Create(kOwnMutex)) {
        // Taken between the look and the grab: another copy won the race.
        TRunningWizard::BringToFront();
        platform::showMessage("アプリケーションは既に起動しています。", MsgType::Information);
        return TForm1::kNotCompleted;
    }

    // The application owns the data module and the launcher; the window is
    // destroyed before them, so that it can still log off and tell its parent.
    TProcessLauncher launcher;
    if (registerForms) {
        registerForms(launcher);
    }
    std::unique_ptr<TDM> dm;
    int result = TForm1::kNotCompleted;
    {
        TForm1 form(launcher);
        if (!form.FormCreate(arguments, programFile)) {
            return form.ResultCode();
        }
        try {
            dm = std::make_unique<TDM>();
        } catch (const std::exception&) {
            dm.reset();
        }
        // The data selection works on the data module; a form registered
        // before under the same name (a test's stand-in) keeps precedence.
        if (dm) {
            TDataSentakuBox::Register(launcher, *dm);
        }
        if (!form.Initialise(dm.get(), programFile)) {
            QApplication::processEvents();
            return form.ResultCode();
        }
        driveTimers(*dm, &form);
        // Later starts bring this one to the front.
        const TRunningWizard running(&form);
        QObject::connect(
            &form, &TForm1::Terminated, qApp, [] { QCoreApplication::exit(0); },
            Qt::QueuedConnection);
        // From the logon on, an interrupt closes the wizard through its way
        // out (the window owns the handler).
        QObject::connect(&form, &TForm1::OperatorLoggedOn, &form,
                         [&form] { new TWizardInterrupts(form); });
        QApplication::setQuitOnLastWindowClosed(true);
        QApplication::processEvents();
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect place(QPoint(0, 0), form.size());
            place.moveCenter(screen->availableGeometry().center());
            form.move(place.topLeft());
        }
        form.show();
        // The database reporter's fatal state ends the wizard in order.
        TerminationHandler previousHandler =
            setTerminationHandler([&form] { form.EndAfterFatalError(); });
        try {
            QApplication::exec();
        } catch (const std::exception& error) {
            // The last guard: an error that left an event handler ends the
            // wizard as "not completed", logged off and its parent told.
            std::fprintf(stderr, "%s\n", error.what());
            form.EndAfterEscapedError();
        } catch (...) {
            form.EndAfterEscapedError();
        }
        setTerminationHandler(std::move(previousHandler));
        // Ended without a close (a failed logon, a fatal error): the close
        // query still runs.
        form.FormCloseQuery();
        result = form.ResultCode();
    }
    return result;
}

}  // namespace rendo
