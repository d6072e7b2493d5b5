#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QImage;
class QWidget;

namespace rendo::test {

// Saves a picture of a window into the build's screenshots folder
// ($RENDO_SCREENSHOT_DIR, else build/screenshots) as NAME.png; returns the file's path.
QString saveScreenshot(QWidget* window, const QString& name);
// Saves a picture drawn by the program (a printed page) the same way.
QString saveImage(const QImage& image, const QString& name);

// Renders the first and the last page of a PDF file with pdftoppm (Debian's
// poppler-utils, which build.sh installs) into the screenshots folder as
// NAME-page1.png and NAME-pageN.png; returns the pictures' paths, or an empty
// list (with the reason in `failure`) when the file cannot be rendered.
QStringList savePdfPages(const QString& pdf, const QString& name, QString* failure = nullptr);

// Runs `act` on the next modal window that opens (polled from the event loop
// while the code under test waits in its own modal loop), then closes it if
// `act` left it open. Gives up after `timeoutMs`.
//
// The time limits here only end a test that has already failed: they are
// long enough for a machine busy with other work, which must never fail a
// test that would pass.
void onNextModal(std::function<void(QWidget* modal)> act, int timeoutMs = 60000);

// Processes events until `condition` holds or `timeoutMs` passes.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 30000);

}  // namespace rendo::test
