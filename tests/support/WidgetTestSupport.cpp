#include "tests/support/WidgetTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace rendo::test {

namespace {

QString screenshotPath(const QString& name) {
    const QByteArray folder = qgetenv("RENDO_SCREENSHOT_DIR");
    const QString dir =
        folder.isEmpty() ? QStringLiteral(RENDO_SCREENSHOT_DIR) : QString::fromLocal8Bit(folder);
    QDir().mkpath(dir);
    return QDir(dir).filePath(name + QStringLiteral(".png"));
}

}  // namespace

QString saveScreenshot(QWidget* window, const QString& name) {
    const QString path = screenshotPath(name);
    QApplication::processEvents();
    window->grab().save(path);
    return path;
}

QString saveImage(const QImage& image, const QString& name) {
    const QString path = screenshotPath(name);
    image.save(path);
    return path;
}

void onNextModal(std::function<void(QWidget* modal)> act, int timeoutMs) {
    auto* timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, act, timeoutMs] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            if (clock->elapsed() > timeoutMs) {
                timer->deleteLater();
                timer->stop();
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        QPointer<QWidget> guard(modal);
        act(modal);
        // Whatever the check found, the modal loop of the code under test must end.
        if (guard && guard->isVisible()) {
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
    while (!condition()) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        // Objects let go with deleteLater go too.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(5);
    }
    return true;
}

}  // namespace rendo::test
