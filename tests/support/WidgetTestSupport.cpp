/*
 * Helpers for widget tests: they save window grabs, images and rendered PDF pages as PNG files in
 * a screenshots folder, answer the next modal window from a polling timer, and pump events until a
 * condition holds. The modal helper works because the modal loop of the code under test still
 * delivers the timer's events. waitFor drives the event loop itself for a test that is not inside
 * such a loop.
 */
#include "tests/support/WidgetTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace rendo::test {

namespace {

QString screenshotPath(const QString& name) {
    const QByteArray folder = qgetenv("RENDO_SCREENSHOT_DIR");
    // The environment variable wins over the folder compiled in as RENDO_SCREENSHOT_DIR, and the
    // folder is created on each call if it is missing.
    const QString dir =
        folder.isEmpty() ? QStringLiteral(RENDO_SCREENSHOT_DIR) : QString::fromLocal8Bit(folder);
    QDir().mkpath(dir);
    return QDir(dir).filePath(name + QStringLiteral(".png"));
}

}  // namespace

QString saveScreenshot(QWidget* window, const QString& name) {
    const QString path = screenshotPath(name);
    // Pending events are processed first, so that changes made just before show up in the grab.
    QApplication::processEvents();
    window->grab().save(path);
    return path;
}

QString saveImage(const QImage& image, const QString& name) {
    const QString path = screenshotPath(name);
    image.save(path);
    return path;
}

QStringList savePdfPages(const QString& pdf, const QString& name, QString* failure) {
    auto fail = [failure](const QString& why) {
        if (failure) {
            *failure = why;
        }
        return QStringList();
    };
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    // A timeout, a crash and a non-zero exit all count as failure; the message carries the process
    // error string and what pdfinfo wrote to standard error.
    if (!info.waitForFinished(30000) || info.exitStatus() != QProcess::NormalExit ||
        info.exitCode() != 0) {
        return fail(QStringLiteral("pdfinfo (poppler-utils) could not read ") + pdf + ": " +
                    info.errorString() + " " + QString::fromLocal8Bit(info.readAllStandardError()));
    }
    int pages = 0;
    for (const QString& line : QString::fromLocal8Bit(info.readAllStandardOutput()).split('\n')) {
        // The count comes from the line that starts with Pages:. If that line is missing or its
        // value is not a number, pages stays 0 and the file is rejected.
        if (line.startsWith(QStringLiteral("Pages:"))) {
            pages = line.mid(6).trimmed().toInt();
        }
    }
    if (pages < 1) {
        return fail(QStringLiteral("pdfinfo found no page in ") + pdf);
    }
    QStringList saved;
    // A one-page PDF is rendered once; otherwise only the first and last pages are, so a 5-page
    // file gives NAME-page1.png and NAME-page5.png.
    for (const int page : pages == 1 ? QList<int>{1} : QList<int>{1, pages}) {
        const QString path = screenshotPath(name + QStringLiteral("-page%1").arg(page));
        QString stem = path;
        stem.chop(4);  // pdftoppm adds ".png"
        QProcess render;
        // With -singlefile pdftoppm does not add a page number to the output name, so the picture
        // lands exactly at path; the resolution is 80 dpi.
        render.start(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                      QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                      QString::number(page), QStringLiteral("-singlefile"), pdf, stem});
        // Success also needs the output file to exist, not only a zero exit code.
        if (!render.waitForFinished(60000) || render.exitCode() != 0 || !QFile::exists(path)) {
            return fail(QStringLiteral("pdftoppm could not render page %1 of ").arg(page) + pdf +
                        ": " + QString::fromLocal8Bit(render.readAllStandardError()));
        }
        saved << path;
    }
    return saved;
}

void onNextModal(std::function<void(QWidget* modal)> act, int timeoutMs) {
    // The timer is parented to the application, so it outlives this call and deletes itself once
    // it is done or has timed out.
    auto* timer = new QTimer(qApp);
    // The clock is held by a shared pointer, so it lives as long as the timer's slot that captures
    // it.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, act, timeoutMs] {
        QWidget* modal = QApplication::activeModalWidget();
        // Until a visible modal appears, each 20 ms tick returns; after timeoutMs the timer stops
        // and is scheduled for deletion without act ever running.
        if (!modal || !modal->isVisible()) {
            if (clock->elapsed() > timeoutMs) {
                timer->deleteLater();
                timer->stop();
            }
            return;
        }
        // The timer stops before act runs, so a tick during act, for example while act runs a loop
        // of its own, cannot run act a second time.
        timer->stop();
        timer->deleteLater();
        // QPointer turns null if act deletes the window, so the closing step below never touches a
        // destroyed widget.
        QPointer<QWidget> guard(modal);
        act(modal);
        // Whatever the check found, the modal loop of the code under test must end.
        if (guard && guard->isVisible()) {
            // reject ends a QDialog's exec with Rejected; any other widget is closed instead.
            if (auto* dialog = qobject_cast<QDialog*>(guard.data())) {
                dialog->reject();
            } else {
                guard->close();
            }
        }
    });
    timer->start(20);
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before any events are processed, so one that already holds returns
    // true at once, even with a timeout of 0.
    while (!condition()) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        // Objects let go with deleteLater go too.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A short sleep between rounds keeps the loop from spinning when there are no events.
        QThread::msleep(5);
    }
    return true;
}

}  // namespace rendo::test
