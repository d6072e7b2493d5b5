/*
 * Turns a state-box request into the framework's list message box, and Install registers Present
 * as the program's state-box presenter.
 */
#include "dialogs/TDataStateWindow.h"

#include <QStringList>

#include "controls/TMessageBox2.h"

namespace rendo {

void TDataStateWindow::Present(const TDataStateBoxRequest& request) {
    QStringList lines;
    for (const auto& [label, value] : request.lines) {
        // Each pair adds two rows, label first, so the list alternates label and value.
        lines << QString::fromStdString(label) << QString::fromStdString(value);
    }
    TMessageBox2::ShowList(
        QString::fromStdString(request.caption.empty() ? kDataStateBoxCaption : request.caption),
        lines, QString::fromStdString(request.text));
}

TDataStateBoxPresenter TDataStateWindow::Install() {
    return setDataStateBoxPresenter(&TDataStateWindow::Present);
}

}  // namespace rendo
