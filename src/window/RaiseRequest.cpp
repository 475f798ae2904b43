#include "window/RaiseRequest.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace {

const QByteArray kRequest = QByteArrayLiteral("show\n");
constexpr int kTimeoutMs = 2000;

} // namespace

QString raiseServerName(const QString& lockPath) {
    return QFileInfo(lockPath).completeBaseName();
}

bool askRunningWindowToShow(const QString& serverName) {
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(kTimeoutMs))
        return false;
    socket.write(kRequest);
    if (!socket.waitForBytesWritten(kTimeoutMs))
        return false;
    // The running window answers once it acted, so the request is not lost with this process.
    return socket.waitForReadyRead(kTimeoutMs) && socket.readAll() == kRequest;
}

RaiseListener::RaiseListener(const QString& serverName, std::function<void()> show, QObject* parent)
    : QObject(parent), m_server(new QLocalServer(this)), m_show(std::move(show)) {
    // Only the holder of the single-copy lock gets here: a socket left by a copy that died
    // is stale.
    QLocalServer::removeServer(serverName);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->listen(serverName);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->readAll().contains(kRequest))
                    return;
                m_show();
                socket->write(kRequest);
            });
        }
    });
}

bool RaiseListener::isListening() const {
    return m_server->isListening();
}
