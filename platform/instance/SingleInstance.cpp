#include "instance/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <unistd.h>

namespace {
constexpr int kAnswerTimeoutMs = 2000;
constexpr char kActivate[] = "activate\n";
} // namespace

SingleInstance::SingleInstance(const QString& key, QObject* parent)
    : QObject(parent), m_socketName(QStringLiteral("%1-%2").arg(key).arg(getuid())) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::AskRunningInstance() {
    QLocalSocket socket;
    socket.connectToServer(m_socketName);
    if (!socket.waitForConnected(kAnswerTimeoutMs))
        return false;
    socket.write(kActivate);
    socket.waitForBytesWritten(kAnswerTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::Claim() {
    // Held while this start checks and listens, so two starts racing each other take turns: the
    // second finds the first listening.
    QLockFile startLock(QDir::temp().filePath(m_socketName + QStringLiteral(".lock")));
    if (!startLock.tryLock(kAnswerTimeoutMs * 2))
        return false;

    if (AskRunningInstance())
        return false;

    // Nobody answered: any socket file left is from a process that died.
    QLocalServer::removeServer(m_socketName);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketName))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = m_server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (peer->readAll().startsWith(kActivate))
                    emit activationRequested();
            });
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        }
    });
    return true;
}
