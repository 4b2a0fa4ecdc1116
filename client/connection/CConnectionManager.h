#pragma once

#include "app/MessageMap.h"
#include "app/SharedState.h"

#include <QObject>
#include <QString>
#include <array>
#include <memory>

class CServer;
class IConnectionHost;
class QWidget;

// The main window's side of recorder connections: starting a connection thread for a recorder,
// failed logins, closed connections and the recorder library's events, turned into what the
// operator reads; disconnecting and ending connection threads. User-interface thread only; it
// asks the connection threads by message and never calls the recorder library itself.
class CConnectionManager : public QObject {
    Q_OBJECT
public:
    CConnectionManager(SharedState& state, IConnectionHost& host, QWidget* dialogParent);
    ~CConnectionManager() override;

    enum class ConnectResult { Started, Busy, NoEntry, LimitReached, AlreadyConnected, ThreadFailed };
    ConnectResult Connect(RecorderEntry* entry, TreeItemHandle treeItem);

    // The operator's Disconnect.
    void DisconnectEntry(RecorderEntry* entry);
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

    // The text shown once the connection is closed; " " for none.
    void SetPendingReason(const QString& reason) { m_pendingReason = reason; }
    QString PendingReason() const { return m_pendingReason; }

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

    SharedState& m_state;
    IConnectionHost& m_host;
    QWidget* m_dialogParent;
    MessageMap m_messages;
    std::array<std::unique_ptr<CServer>, kMaxRecorders> m_servers;
    std::array<std::array<std::unique_ptr<CameraNode>, 16>, kMaxRecorders> m_nodes;
    QString m_pendingReason = QStringLiteral(" ");
    bool m_connecting = false;
    ITreeMarker* m_treeMarker = nullptr;
};
