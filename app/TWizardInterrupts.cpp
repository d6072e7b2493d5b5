#include "app/TWizardInterrupts.h"

#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include "app/TForm1.h"
#include "data/TDataRebuild.h"

namespace rendo {

namespace {

// How often the wizard looks again whether the dialogs it rejected have
// returned to their callers.
constexpr int kUnwindIntervalMs = 20;

}  // namespace

TWizardInterrupts::TWizardInterrupts(TForm1& form) : QObject(&form), m_form(form) {
    if (m_guard.WakeUpDescriptor() >= 0) {
        m_notifier = new QSocketNotifier(m_guard.WakeUpDescriptor(), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &TWizardInterrupts::interrupted);
    }
}

TWizardInterrupts::~TWizardInterrupts() {
    // The notifier goes before the guard closes the descriptor it watches.
    delete m_notifier;
}

void TWizardInterrupts::interrupted() {
    char bytes[16];
    while (::read(m_guard.WakeUpDescriptor(), bytes, sizeof bytes) > 0) {
    }
    m_notifier->setEnabled(false);
    closeWhenUnwound();
}

void TWizardInterrupts::closeWhenUnwound() {
    // A rebuild finishes first: the dialogs' closing steps would use the
    // connections its worker is restoring the dataset through.
    if (TDataRebuild::Running()) {
        QTimer::singleShot(kUnwindIntervalMs, this, &TWizardInterrupts::closeWhenUnwound);
        return;
    }
    // Inside a dialog's own event loop (the event loop level above the
    // application's): the dialog is rejected as if its cancel were pressed,
    // and the wizard closes once that loop has returned.
    if (QWidget* modal = QApplication::activeModalWidget();
        modal || QThread::currentThread()->loopLevel() > 1) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else if (modal) {
            modal->close();
        }
        QTimer::singleShot(kUnwindIntervalMs, this, &TWizardInterrupts::closeWhenUnwound);
        return;
    }
    m_form.CloseWizard();
}

}  // namespace rendo
