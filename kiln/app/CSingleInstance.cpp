#include "CSingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>
#include <unistd.h>

namespace {
constexpr int kConnectMs = 2000;
constexpr int kLockRetryMs = 200;
constexpr char kActivate[] = "activate\n";
} // namespace

CSingleInstance::CSingleInstance(const QString& key, const QString& folder, QObject* parent)
    : QObject(parent) {
    const QDir dir(folder.isEmpty() ? QDir::tempPath() : folder);
    const QString name = QStringLiteral("%1-%2").arg(key).arg(getuid());
    m_socketPath = dir.filePath(name);
    m_lockPath = dir.filePath(name + QStringLiteral(".lock"));
}

CSingleInstance::~CSingleInstance() = default;

CSingleInstance::Claim CSingleInstance::Fail(const QString& text) {
    m_failure = text;
    return Claim::Failed;
}

CSingleInstance::Claim CSingleInstance::TryClaim() {
    if (m_server)
        return Claim::Mine;
    m_failure.clear();
    if (m_running) {
        m_running->abort();
        m_running->deleteLater();
        m_running = nullptr;
    }

    // Held only while this start looks and listens; another start holding it is in the middle of
    // the same few steps, so this one looks again shortly instead of blocking its window.
    QLockFile startLock(m_lockPath);
    if (!startLock.tryLock(0)) {
        if (startLock.error() != QLockFile::LockFailedError)
            return Fail(QStringLiteral("The lock file %1 cannot be created.")
                            .arg(QDir::toNativeSeparators(m_lockPath)));
        if (!m_lockRetry) {
            m_lockRetry = new QTimer(this);
            m_lockRetry->setSingleShot(true);
            m_lockRetry->setInterval(kLockRetryMs);
            connect(m_lockRetry, &QTimer::timeout, this, &CSingleInstance::released);
        }
        m_lockRetry->start();
        return Claim::Taken;
    }

    auto* running = new QLocalSocket(this);
    running->connectToServer(m_socketPath);
    if (running->waitForConnected(kConnectMs)) {
        m_running = running;
        WaitForRunning();
        return Claim::Taken;
    }
    delete running;

    // Nobody answered: a socket file left behind is from a burner that died.
    QLocalServer::removeServer(m_socketPath);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_socketPath)) {
        const QString why = server->errorString();
        delete server;
        return Fail(QStringLiteral("The local socket %1 cannot be opened: %2")
                        .arg(QDir::toNativeSeparators(m_socketPath), why));
    }
    m_server = server;
    Listen();
    return Claim::Mine;
}

void CSingleInstance::Listen() {
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = m_server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (peer->readAll().startsWith(kActivate))
                    emit activationRequested();
            });
            // The peer stays connected while it waits; it learns of this burner's end when the
            // connection breaks with the process.
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        }
    });
}

void CSingleInstance::WaitForRunning() {
    // Both signals may come for one end; released() is emitted once, and the socket is dropped
    // before the next claim.
    auto ended = [this] {
        if (!m_running)
            return;
        m_running->disconnect(this);
        emit released();
    };
    connect(m_running, &QLocalSocket::disconnected, this, ended);
    connect(m_running, &QLocalSocket::errorOccurred, this, ended);
    m_running->write(kActivate);
    m_running->flush();
}
