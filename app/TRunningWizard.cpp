#include "app/TRunningWizard.h"

#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

#include "platform/NamedMutex.h"
#include "platform/Paths.h"

namespace rendo {

namespace {

// The one request there is; anything else on the socket is ignored.
constexpr char kRequest[] = "raise\n";
constexpr int kConnectMs = 2000;

}  // namespace

QString TRunningWizard::SocketPath() {
    return QString::fromStdString(
        platform::joinPath(platform::NamedMutex::Folder(), "SORANIS_RENDO.socket"));
}

TRunningWizard::TRunningWizard(QWidget* window, QObject* parent)
    : QObject(parent), m_window(window), m_server(new QLocalServer(this)) {
    // Only this user may ask (the folder is the user's own as well).
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(SocketPath());
    if (!m_server->listen(SocketPath())) {
        // Without the socket a second start still refuses, with its message.
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            auto read = [this, socket] {
                if (socket->canReadLine() && socket->readLine(64) == kRequest) {
                    raiseWindow();
                }
            };
            connect(socket, &QLocalSocket::readyRead, this, read);
            read();
        }
    });
}

TRunningWizard::~TRunningWizard() {
    m_server->close();
}

void TRunningWizard::raiseWindow() {
    if (!m_window) {
        return;
    }
    if (m_window->isMinimized()) {
        m_window->showNormal();
    }
    m_window->raise();
    m_window->activateWindow();
    // A dialog open over the wizard (the logon, a question) is what the user
    // must answer: it comes up too.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != m_window) {
        modal->raise();
        modal->activateWindow();
    }
}

bool TRunningWizard::BringToFront() {
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    if (!socket.waitForConnected(kConnectMs)) {
        return false;
    }
    socket.write(kRequest);
    socket.flush();
    if (socket.bytesToWrite() > 0) {
        socket.waitForBytesWritten(kConnectMs);
    }
    const bool sent = socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    return sent;
}

}  // namespace rendo
