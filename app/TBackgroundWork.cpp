#include "app/TBackgroundWork.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <exception>
#include <thread>

#include "platform/MessageDialog.h"

namespace rendo {

void TBackgroundWork::Run(const std::function<void()>& work) {
    QObject* gui = QCoreApplication::instance();
    // Messages from the worker open on this thread; the worker waits for the answer.
    auto shared = std::make_shared<platform::MessagePresenter>();
    *shared = platform::setMessagePresenter([shared, gui](const platform::MessageRequest& request) {
        auto present = [&shared, &request] {
            return *shared ? (*shared)(request) : platform::presentOnStandardError(request);
        };
        if (QThread::currentThread() == gui->thread()) {
            return present();
        }
        platform::MsgResult answer = platform::MsgResult::Ok;
        QMetaObject::invokeMethod(
            gui, [&] { answer = present(); }, Qt::BlockingQueuedConnection);
        return answer;
    });

    QEventLoop loop;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    // Input goes nowhere meanwhile (the main window is disabled), but painting,
    // the animation's timer and the worker's messages go on.
    loop.exec();
    worker.join();
    platform::setMessagePresenter(std::move(*shared));
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace rendo
