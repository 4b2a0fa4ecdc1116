#pragma once

#include "app/MessageMap.h"
#include "app/SharedState.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <array>
#include <memory>
#include <vector>

class CServer;
class IConnectionHost;
class QTimer;
class QWidget;
struct LoginResult;

// The main window's side of recorder connections: starting a connection thread for a recorder,
// failed logins, closed connections and the recorder library's events, turned into what the
// operator reads; disconnecting and ending connection threads. User-interface thread only; it
// asks the connection threads by message and never calls the recorder library itself.
//
// A connection lost without the operator's Disconnect is tried again, after pauses of 1, 2, 4 ...
// 30 s (RetryPolicy), with a quiet login on a new connection thread: the reason of the loss is
// shown as ever, the recorder's item shows that it is being tried, and once it is back its
// cameras return to the divisions they had. The operator's Disconnect, Connect, Edit or Delete of
// the recorder ends the trying, as do a login refused by the recorder and the end of the program.
class CConnectionManager : public QObject {
    Q_OBJECT
public:
    CConnectionManager(SharedState& state, IConnectionHost& host, QWidget* dialogParent);
    ~CConnectionManager() override;

    enum class ConnectResult { Started, Busy, NoEntry, LimitReached, AlreadyConnected, ThreadFailed };
    // The operator's Connect. A recorder being tried again is connected at once instead, unless
    // its login is running already (Busy).
    ConnectResult Connect(RecorderEntry* entry, TreeItemHandle treeItem);

    // The operator's Disconnect: the connection is not tried again, and a recorder being tried
    // again is tried no more.
    void DisconnectEntry(RecorderEntry* entry);
    // A connection the window found broken: closed with `reason` shown once it is, and tried
    // again as one the recorder closed.
    void DropConnection(RecorderEntry* entry, const QString& reason);
    // Whether the recorder's lost connection is being tried again.
    bool IsRetrying(const RecorderEntry* entry) const;
    // Ends the trying again of the recorder (its edit or deletion by the operator): its item
    // shows it disconnected. Nothing for a recorder not being tried.
    void StopRetrying(RecorderEntry* entry);
    // Disconnects the recorder in the slot; true when it was the active one.
    bool DisconnectSlot(int slot);
    void EndConnectionThread(int slot);
    // Shutdown: every connected recorder disconnected, every thread ended.
    void EndAll();

    // Texts of the main window's catalogue messages, which the window forwards here.
    void OnConnectFailed(std::uintptr_t wParam, std::intptr_t lParam);
    // `login` carries the login's results with a connection (none: the entry holds them already).
    void OnConnectionChanged(bool connected, TreeItemHandle treeItem,
                             const struct LoginResult* login = nullptr);
    void OnDvrNotify(unsigned kind, const struct RecorderNotice& notice);

    // The text shown once the connection of the recorder in `slot` is closed; " " for none. Each
    // recorder keeps its own, so that recorders lost together each say why.
    void SetPendingReason(int slot, const QString& reason);
    QString PendingReason(int slot) const;

    // Where the camera items are marked as shown or not; none until the panel exists.
    void SetTreeMarker(ITreeMarker* marker) { m_treeMarker = marker; }

    CServer* Server(int slot) const;
    // True while a login is in progress (the "Connecting" dialog is up).
    bool IsConnecting() const { return m_connecting; }
    void SetConnecting(bool connecting) { m_connecting = connecting; }

    // The recorder entry a tree item stands for (the panel's items carry their entry).
    static RecorderEntry* EntryOf(TreeItemHandle item) { return static_cast<RecorderEntry*>(item); }
    static TreeItemHandle ItemOf(RecorderEntry* entry) { return entry; }

    // The windows opened for a recorder, closed when it goes away.
    static void CloseRecorderDialogs();

    bool event(QEvent* e) override;

private:
    void CreateCameraNodes(RecorderEntry& entry);
    void FreeCameraNodes(RecorderEntry& entry);
    void PlaceInFreeDivisions(const RecorderEntry& entry);
    void Show(const QString& text, const QString& caption);
    void OnStreamError(int slot);

    // Trying a lost connection again. Like every field here, read and written on the user-interface
    // thread only; the connection threads answer by message.
    struct Retry {
        RecorderEntry* entry = nullptr; // while on
        bool on = false;
        int failures = 0;         // failed logins since the loss
        CServer* login = nullptr; // the connection thread whose quiet login (or its taking on) runs
        QTimer* timer = nullptr;  // the pause before the next login (child of this object)
        bool adopting = false;    // its login succeeded: the connection is being taken on
        QElapsedTimer back;       // since a login of the trying brought the connection back
    };
    // `again`: the connection came back by trying and was lost before it settled (kSettledMs).
    void StartRetrying(RecorderEntry& entry, bool again);
    void TryAgain(int slot);
    void OnRetryLogin(int slot, CServer* server, int result, const LoginResult& login);
    void OnRetryAdopted(int slot, CServer* server, const LoginResult& login);
    // Takes the thread out of the abandoned ones, which ends it; false when it is not one of them.
    bool EndAbandoned(CServer* server);
    bool SameRecorderConnected(const RecorderEntry& entry) const;
    void RestoreDivisions(const RecorderEntry& entry);

    SharedState& m_state;
    IConnectionHost& m_host;
    QWidget* m_dialogParent;
    MessageMap m_messages;
    std::array<std::unique_ptr<CServer>, kMaxRecorders> m_servers;
    std::array<std::array<std::unique_ptr<CameraNode>, 16>, kMaxRecorders> m_nodes;
    std::array<QString, kMaxRecorders> m_pendingReasons;
    bool m_connecting = false;
    ITreeMarker* m_treeMarker = nullptr;

    std::array<Retry, kMaxRecorders> m_retries;
    // Per slot: the connection's closing is final (the operator's Disconnect, or the recorder
    // interrupting it for another remote): it is not tried again. Reset when the closing is done.
    std::array<bool, kMaxRecorders> m_keepClosed{};
    // Per slot: the division each camera showed in when the connection last closed, or -1.
    std::array<std::array<int, 16>, kMaxRecorders> m_lastDivisions{};
    // Connection threads whose quiet login still ran when their recorder's trying ended; each is
    // ended, its connection with it, when its login returns (a login never waited for here).
    std::vector<std::unique_ptr<CServer>> m_abandoned;
    bool m_ending = false;
};
