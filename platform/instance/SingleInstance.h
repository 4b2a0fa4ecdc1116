#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running copy per user and key. The first process to claim the key listens on a local
// socket named after it; a later process connects, asks the first to come to the front and is
// told to exit. A socket left behind by a crashed process is recognised because nobody answers.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& key, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the one instance. False when another one runs (it has been
    // asked to come to the front) or the socket cannot be created.
    bool Claim();

    // The per-user socket name derived from the key.
    QString SocketName() const { return m_socketName; }

signals:
    // Emitted in the primary when a later start asked it to come to the front.
    void activationRequested();

private:
    bool AskRunningInstance();

    QString m_socketName;
    QLocalServer* m_server = nullptr;
};
