/*
 * Holds a TxAnimeProgressDialog for as long as this object lives. The constructor sets the
 * caption, text, cancel button and the program folder's animation file, then shows the dialog over
 * the owner; the destructor closes it.
 */
#include "dialogs/TProgressWindow.h"

#include <QApplication>

#include "platform/FrameworkSettings.h"
#include "platform/Paths.h"

namespace rendo {

TProgressWindow::TProgressWindow(QWidget* owner, const QString& caption, const QString& text,
                                 bool cancel) {
    m_dialog.SetCaption(caption);
    m_dialog.SetInfoLabel(text);
    m_dialog.CancelBtnShow = cancel;
    m_dialog.SetAviFile(QString::fromStdString(
        platform::joinPath(platform::frameworkSettings().ProgramDir, "progress.avi")));
    m_dialog.ShowProgress(owner);
}

TProgressWindow::~TProgressWindow() {
    m_dialog.CloseProgress();
}

void TProgressWindow::SetText(const QString& text) {
    m_dialog.SetInfoLabel(text);
}

bool TProgressWindow::Cancelled() {
    // Work running on the caller's thread blocks the event loop, so each poll delivers the
    // repaints and the Cancel click.
    QApplication::processEvents();
    return m_dialog.CancelRequested();
}

}  // namespace rendo
