#pragma once
// kiln's guard that only one burner runs at a time, per user.
//
// The first burner listens on a local socket named after the key (the socket stands in for a
// named file mapping holding the first one's process id). A later start connects, asks the first
// to come to the front and stays connected: the connection breaks when the first one ends, which
// is the later start's cue to claim again. A short lock file beside the socket makes racing
// starts take turns between looking for a listener and listening themselves.
//
// Used on the user-interface thread only.

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;
class QTimer;

class CSingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        Mine,  // this process is now the one burner
        Taken, // another burner runs (asked to come to the front); released() follows its end
        Failed // neither: FailureText() says why
    };

    // folder: where the socket and its lock file lie; the system's temporary folder by default.
    explicit CSingleInstance(const QString& key, const QString& folder = QString(),
                             QObject* parent = nullptr);
    ~CSingleInstance() override;

    // Looks once, without waiting for the other burner. After Taken, call again on released().
    Claim TryClaim();
    QString FailureText() const { return m_failure; }
    QString SocketPath() const { return m_socketPath; }

signals:
    // In the one burner: a later start asked it to come to the front.
    void activationRequested();
    // In a waiting start: the burner it waited for has ended, or its start lock came free.
    void released();

private:
    Claim Fail(const QString& text);
    void Listen();
    void WaitForRunning();

    QString m_socketPath;
    QString m_lockPath;
    QString m_failure;
    QLocalServer* m_server = nullptr;
    QLocalSocket* m_running = nullptr; // connection to the burner this start waits for
    QTimer* m_lockRetry = nullptr;
};
