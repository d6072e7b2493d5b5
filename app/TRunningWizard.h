#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QLocalServer;
class QWidget;

namespace rendo {

// A second start of the wizard brings the running one to the front: the
// running wizard listens on a local socket beside its mutex (in the user's
// own runtime folder), and a second start, refused by the mutex, asks it to
// show itself before it says that it is running already.
class TRunningWizard : public QObject {
    Q_OBJECT
public:
    // Listens for the requests of later starts and brings `window` (and the
    // modal window over it) to the front on each. Call only while holding
    // the wizard's mutex: a socket file left by an earlier run is replaced.
    explicit TRunningWizard(QWidget* window, QObject* parent = nullptr);
    ~TRunningWizard() override;

    // Asks the running wizard to come to the front; false when none answers.
    static bool BringToFront();
    // The socket's path.
    static QString SocketPath();

private:
    void raiseWindow();

    QPointer<QWidget> m_window;
    QLocalServer* m_server = nullptr;
};

}  // namespace rendo
