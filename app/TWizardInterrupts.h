#pragma once

#include <QObject>

#include "app/TInterruptGuard.h"

class QSocketNotifier;

namespace rendo {

class TForm1;

// An interrupt (SIGINT, SIGTERM, SIGHUP: Ctrl+C in the terminal that started
// the wizard, a shutdown, a closed session) closes the wizard through its
// usual way out, so that the dataset is closed, the logon record removed and
// the calling program told the result, as when the wizard is cancelled.
//
// The signal handler only writes to a pipe (TInterruptGuard); the event loop
// reads it through a socket notifier and closes the wizard from there. A
// dialog open over the wizard (a message, a selection) is rejected first, and
// the wizard closes once control is back in its own event loop, so that no
// code waiting on that dialog goes on with the operator logged off. The
// result code stays what it was (not completed, unless the file was made). A
// second interrupt ends the program at once (the guard's SA_RESETHAND).
//
// Made once the operator is logged on (see TInterruptGuard); lives no longer
// than the wizard.
class TWizardInterrupts : public QObject {
    Q_OBJECT
public:
    explicit TWizardInterrupts(TForm1& form);
    ~TWizardInterrupts() override;
    TWizardInterrupts(const TWizardInterrupts&) = delete;
    TWizardInterrupts& operator=(const TWizardInterrupts&) = delete;

private:
    void interrupted();
    void closeWhenUnwound();

    TForm1& m_form;
    TInterruptGuard m_guard;
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace rendo
