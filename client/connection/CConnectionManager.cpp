#include "connection/CConnectionManager.h"

#include "ClientStrings.h"
#include "app/DivisionModel.h"
#include "app/FixedText.h"
#include "app/MessagePosting.h"
#include "connection/CServer.h"
#include "connection/ConnectionReports.h"
#include "connection/ConnectionTexts.h"
#include "connection/IConnectionHost.h"
#include "connection/RetryPolicy.h"
#include "controls/CMessageBox.h"
#include "controls/TopLevelWindows.h"
#include "display/ChannelLabels.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstring>

namespace {
// Nothing to mark while no connection tree shows camera items.
struct NoTree final : ITreeMarker {
    void MarkTreeItem(TreeItemHandle, bool) override {}
};

bool IsLiveView(ViewMode m) {
    return m == ViewMode::Live || m == ViewMode::FullScreen;
}

// Views in which a recorder's login may start its live pictures.
bool StreamsLive(ViewMode m) {
    return IsLiveView(m) || m == ViewMode::Idle;
}
} // namespace

CConnectionManager::CConnectionManager(SharedState& state, IConnectionHost& host, QWidget* dialogParent)
    : m_state(state), m_host(host), m_dialogParent(dialogParent) {
    m_pendingReasons.fill(QStringLiteral(" "));
    m_messages.On(WM_CONNECT_FAILED, [this](AppMessage& m) { OnConnectFailed(m.WParam(), m.LParam()); });
    m_messages.On(WM_CONNECTION_CHANGED, [this](AppMessage& m) {
        OnConnectionChanged(m.WParam() == 1, reinterpret_cast<TreeItemHandle>(m.LParam()),
                            m.PeekPayload<LoginResult>());
    });
    m_messages.On(WM_DVR_NOTIFY, [this](AppMessage& m) {
        // Notifications come through the recorder's connection thread, which says whose they are.
        if (const RecorderNotice* notice = m.PeekPayload<RecorderNotice>())
            OnDvrNotify(static_cast<unsigned>(m.WParam()), *notice);
    });
    m_messages.On(WM_LOGIN_PROGRESS_OPEN, [this](AppMessage&) { m_connecting = true; });
    m_messages.On(WM_LOGIN_PROGRESS_CLOSE, [this](AppMessage&) { m_connecting = false; });
    for (int slot = 0; slot < kMaxRecorders; ++slot) {
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, slot] { TryAgain(slot); });
        m_retries[slot].timer = timer;
        m_lastDivisions[slot].fill(-1);
    }
}

CConnectionManager::~CConnectionManager() {
    EndAll();
}

bool CConnectionManager::event(QEvent* e) {
    return m_messages.Dispatch(e, *this) || QObject::event(e);
}

void CConnectionManager::SetPendingReason(int slot, const QString& reason) {
    if (slot >= 0 && slot < kMaxRecorders)
        m_pendingReasons[slot] = reason;
}

QString CConnectionManager::PendingReason(int slot) const {
    return slot >= 0 && slot < kMaxRecorders ? m_pendingReasons[slot] : QStringLiteral(" ");
}

CServer* CConnectionManager::Server(int slot) const {
    return (slot >= 0 && slot < kMaxRecorders) ? m_servers[slot].get() : nullptr;
}

void CConnectionManager::Show(const QString& text, const QString& caption) {
    CMessageBox::Show(m_dialogParent, text, caption, QMessageBox::Ok, QMessageBox::Warning);
}

CConnectionManager::ConnectResult CConnectionManager::Connect(RecorderEntry* entry, TreeItemHandle treeItem) {
    if (m_connecting)
        return ConnectResult::Busy;
    if (!entry || entry->connected || entry->slot < 0 || entry->slot >= kMaxRecorders)
        return ConnectResult::NoEntry;
    if (IsRetrying(entry)) {
        // A login of its own runs: its result shows in the tree as this one's would.
        if (m_retries[entry->slot].login)
            return ConnectResult::Busy;
        StopRetrying(entry);
    }
    m_retries[entry->slot].back.invalidate();
    m_keepClosed[entry->slot] = false;
    if (m_state.connectedCount.load() >= kMaxConnected) {
        Show(ClientStrings::Load(IDS_MAX_CONNECTIONS), SharedState::AppTitle());
        return ConnectResult::LimitReached;
    }
    for (const auto& slot : m_state.recorders) {
        const RecorderEntry* other = slot.load();
        if (other && other != entry && other->connected && std::strcmp(other->address, entry->address) == 0 &&
            std::strcmp(other->port, entry->port) == 0) {
            Show(ClientStrings::Load(IDS_ALREADY_CONNECTED), SharedState::AppTitle());
            return ConnectResult::AlreadyConnected;
        }
    }
    // A thread left from an earlier connection of this slot ends first.
    EndConnectionThread(entry->slot);
    auto server = std::make_unique<CServer>(m_state, entry->slot, &m_host);
    if (!server->Start())
        return ConnectResult::ThreadFailed;
    m_state.selectedRecorder = entry;
    m_connecting = true;
    PostToThread(server.get(), WM_SERVER_CONNECT, reinterpret_cast<std::uintptr_t>(treeItem),
                 reinterpret_cast<std::intptr_t>(entry));
    m_servers[entry->slot] = std::move(server);
    return ConnectResult::Started;
}

void CConnectionManager::EndConnectionThread(int slot) {
    if (slot < 0 || slot >= kMaxRecorders || !m_servers[slot])
        return;
    // A thread waiting in the recorder library ends when that call returns.
    m_servers[slot]->Stop();
    m_servers[slot].reset();
}

void CConnectionManager::DisconnectEntry(RecorderEntry* entry) {
    if (IsRetrying(entry)) {
        StopRetrying(entry);
        return;
    }
    if (!entry || !entry->connected)
        return;
    m_keepClosed[entry->slot] = true;
    SetPendingReason(entry->slot, QStringLiteral(" "));
    entry->connected = 0;
    m_host.DisableRecorderControls();
    if (CServer* server = Server(entry->slot))
        server->RequestDisconnect(ItemOf(entry));
}

void CConnectionManager::DropConnection(RecorderEntry* entry, const QString& reason) {
    if (!entry || !entry->connected)
        return;
    SetPendingReason(entry->slot, reason);
    entry->connected = 0;
    m_host.DisableRecorderControls();
    if (CServer* server = Server(entry->slot))
        server->RequestDisconnect(ItemOf(entry));
}

bool CConnectionManager::DisconnectSlot(int slot) {
    RecorderEntry* entry = slot >= 0 && slot < kMaxRecorders ? m_state.recorders[slot].load() : nullptr;
    if (!entry)
        return false;
    CloseRecorderDialogs();
    if (entry == m_state.activeRecorder.load())
        m_host.FailSearchBackup();
    if (CServer* server = Server(slot))
        server->RequestDisconnect(ItemOf(entry));
    return entry == m_state.activeRecorder.load();
}

void CConnectionManager::EndAll() {
    m_ending = true;
    for (Retry& retry : m_retries) {
        retry.timer->stop();
        retry.on = false;
        retry.entry = nullptr;
        retry.login = nullptr;
    }
    for (auto& flag : m_state.retrying)
        flag = 0;
    // A login still running (the operator's, or one of the trying) is given up rather than waited
    // out: each thread below then ends as soon as its messages before the end are handled.
    for (const auto& server : m_servers)
        if (server)
            server->AbandonLogin();
    for (const auto& server : m_abandoned)
        server->AbandonLogin();
    m_abandoned.clear();
    // Every thread is asked to disconnect first, so the recorders close their connections side by
    // side rather than one after the other.
    for (int slot = 0; slot < kMaxRecorders; ++slot) {
        RecorderEntry* entry = m_state.recorders[slot].load();
        if (entry && entry->connected)
            if (CServer* server = Server(slot))
                server->RequestDisconnect(nullptr);
    }
    for (int slot = 0; slot < kMaxRecorders; ++slot) {
        RecorderEntry* entry = m_state.recorders[slot].load();
        EndConnectionThread(slot);
        if (entry)
            FreeCameraNodes(*entry);
    }
}

void CConnectionManager::CloseRecorderDialogs() {
    static const QStringList titles = {QStringLiteral("Backup"),
                                       QStringLiteral("Backup Failed"),
                                       QStringLiteral("Log Viewer"),
                                       QStringLiteral("PTZ Properties"),
                                       QStringLiteral("Recording Properties"),
                                       QStringLiteral("User"),
                                       QStringLiteral("Save as"),
                                       QStringLiteral("Snapshot"),
                                       QStringLiteral("Switch Mode Warning")};
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && titles.contains(w->windowTitle()))
            w->close();
}

void CConnectionManager::CreateCameraNodes(RecorderEntry& entry) {
    const int cameras = std::clamp(entry.cameraCount, 0, 16);
    for (int c = 0; c < cameras; ++c) {
        auto node = std::make_unique<CameraNode>();
        node->handle = entry.sdkHandle;
        SetField(node->name, QStringLiteral("Camera %1").arg(c + 1));
        node->slot = entry.slot * 16 + c;
        node->recorderSlot = entry.slot;
        m_state.cameraNodes[node->slot] = node.get();
        m_nodes[entry.slot][c] = std::move(node);
    }
}

void CConnectionManager::FreeCameraNodes(RecorderEntry& entry) {
    if (entry.slot < 0 || entry.slot >= kMaxRecorders)
        return;
    NoTree noTree;
    ITreeMarker& tree = m_treeMarker ? *m_treeMarker : noTree;
    for (int c = 0; c < 16; ++c) {
        if (!m_nodes[entry.slot][c])
            continue;
        const int slot = entry.slot * 16 + c;
        ClearSlot(m_state, slot, tree);
        if (m_state.ptzCamera.load() == m_nodes[entry.slot][c].get())
            m_state.ptzCamera = nullptr;
        m_state.cameraNodes[slot] = nullptr;
        m_nodes[entry.slot][c].reset();
    }
}

void CConnectionManager::PlaceInFreeDivisions(const RecorderEntry& entry) {
    // Cameras already shown somewhere stay there; the others take the free divisions in order.
    NoTree noTree;
    ITreeMarker& tree = m_treeMarker ? *m_treeMarker : noTree;
    int division = 0;
    for (int c = 0; c < std::clamp(entry.cameraCount, 0, 16); ++c) {
        const int slot = entry.slot * 16 + c;
        if (m_state.channels[slot].division.load() >= 0)
            continue;
        while (division < kDivisionCount && m_state.divisions[division].assigned.load())
            ++division;
        if (division == kDivisionCount)
            return;
        if (m_state.liveDivisionCount.load() == 1) {
            // A zoomed layout only takes drops on its one division; place directly instead.
            m_state.channels[slot].active = 1;
            m_state.channels[slot].division = division;
            m_state.divisions[division].assigned = 1;
            m_state.divisions[division].slot = slot;
            tree.MarkTreeItem(m_state.cameraNodes[slot].load()->treeItem, true);
            continue;
        }
        // By index: the RGB display's division rectangles are not screen rectangles.
        PlaceCameraInDivision(m_state, division, *m_state.cameraNodes[slot].load(), tree);
    }
}

void CConnectionManager::OnConnectionChanged(bool connected, TreeItemHandle treeItem,
                                             const LoginResult* login) {
    RecorderEntry* entry = EntryOf(treeItem);
    if (!entry || entry->slot < 0 || entry->slot >= kMaxRecorders)
        return;
    if (connected) {
        if (login) {
            entry->sdkHandle = login->handle;
            entry->cameraCount = login->cameraCount;
            entry->accountGroup = login->accountGroup;
            if (entry->ordinal == -1)
                entry->ordinal = login->connectedCount;
        }
        CreateCameraNodes(*entry);
        // Its pictures carry their titles and the "Server:" label from the first frame on.
        UpdateCameraTitles(m_state, entry->slot);
        entry->connected = 1;
        m_host.ShowConnectionState(entry, true);
        if (m_retries[entry->slot].adopting) {
            // Back after a loss: the window's view and active recorder stay as the operator has
            // them now, and the cameras go back where they were.
            if (!m_state.activeRecorder.load())
                m_host.MakeActive(entry);
            RestoreDivisions(*entry);
        } else {
            m_host.MakeActive(entry);
            PlaceInFreeDivisions(*entry);
        }
        m_host.RepaintVideo();
        return;
    }
    // Where its cameras were, for a connection tried again (once: a second report of the same
    // closing finds no cameras).
    if (m_nodes[entry->slot][0])
        for (int c = 0; c < 16; ++c)
            m_lastDivisions[entry->slot][c] =
                m_nodes[entry->slot][c] ? m_state.channels[entry->slot * 16 + c].division.load() : -1;
    FreeCameraNodes(*entry);
    m_state.cameraInfo.Clear(entry->slot);
    entry->connected = 0;
    if (entry->ordinal >= 0)
        m_state.connectedCount = std::max(0, m_state.connectedCount.load() - 1);
    m_host.ShowConnectionState(entry, false);
    if (m_state.activeRecorder.load() == entry) {
        RecorderEntry* next = nullptr;
        for (int slot = kMaxRecorders - 1; slot >= 0 && !next; --slot)
            if (RecorderEntry* other = m_state.recorders[slot].load();
                other && other != entry && other->connected)
                next = other;
        if (next)
            m_state.selectedRecorder = next;
        m_host.MakeActive(next);
    }
    PostToWindow(this, WM_CONNECT_FAILED, 1, reinterpret_cast<std::intptr_t>(entry));
}

void CConnectionManager::OnConnectFailed(std::uintptr_t wParam, std::intptr_t lParam) {
    if (wParam == 0) {
        m_connecting = false;
        Show(LoginFailureText(static_cast<int>(lParam)), SharedState::AppTitle());
        if (const RecorderEntry* selected = m_state.selectedRecorder.load())
            EndConnectionThread(selected->slot);
        return;
    }
    auto* entry = reinterpret_cast<RecorderEntry*>(lParam);
    if (!entry || entry->ordinal < 0)
        return;
    // Not tried again: the operator's closing, and a connection the recorder took away for
    // another remote (trying would only take the recorder back from it).
    const bool retry = !m_keepClosed[entry->slot] && !m_state.refused.load() && !m_ending;
    m_keepClosed[entry->slot] = false;
    // A connection brought back by trying and soon lost again is the same trouble, whose reason
    // the operator has been shown: the trying goes on without another message.
    QElapsedTimer& back = m_retries[entry->slot].back;
    const bool again = retry && back.isValid() && back.elapsed() < RetryPolicy::kSettledMs;
    back.invalidate();
    if (again)
        SetPendingReason(entry->slot, QStringLiteral(" "));
    EndConnectionThread(entry->slot);
    entry->ordinal = -1;
    CloseRecorderDialogs();
    m_host.DisableRecorderControls();
    if (m_state.activeRecorder.load())
        m_host.ApplyActiveAccountGroup();
    if (m_state.connectedCount.load() == 0) {
        m_host.MakeActive(nullptr);
        m_host.EnterIdle();
    } else {
        m_host.RepaintVideo();
    }
    // Before the messages, which wait for the operator: the trying goes on behind them.
    if (retry)
        StartRetrying(*entry, again);
    if (m_state.refused.exchange(0))
        Show(ClientStrings::Load(IDS_INTERRUPTED_BY_REMOTE), SharedState::AppTitle());
    const QString reason = PendingReason(entry->slot);
    if (reason != QStringLiteral(" ")) {
        SetPendingReason(entry->slot, QStringLiteral(" "));
        Show(reason, SharedState::AppTitle());
    }
}

void CConnectionManager::OnDvrNotify(unsigned kind, const RecorderNotice& notice) {
    const ViewMode mode = m_state.Mode();
    const int slot = notice.slot;
    RecorderEntry* entry = slot >= 0 && slot < kMaxRecorders ? m_state.recorders[slot].load() : nullptr;
    // A notification of an earlier connection of the slot, still on its way, concerns nobody now.
    if (!entry || entry->sdkHandle != notice.handle)
        return;
    const bool active = entry == m_state.activeRecorder.load();
    switch (kind) {
    case DVR_NOTIFY_EVENT: {
        if (!notice.hasEvent)
            return;
        const _sDVR_NOTIFY& notify = notice.event;
        switch (notify.code) {
        case DVR_EVENT_CLOSED:
        case DVR_EVENT_ZONE_CHANGED: {
            if (IsLiveView(mode))
                m_host.FailLiveBackup();
            if (m_connecting)
                m_host.CloseLoginProgress();
            if (active && !IsLiveView(mode))
                m_host.ReturnToLive();
            else if (active && mode == ViewMode::FullScreen)
                m_host.LeaveFullScreen();
            if (const auto reason = DisconnectReasonText(notify.code, notify.detail))
                SetPendingReason(slot, *reason);
            if (!RetryPolicy::RetriesClosing(notify.code, notify.detail))
                m_keepClosed[slot] = true;
            DisconnectSlot(slot);
            m_host.RestoreWindow();
            if (FindTopLevelWindow(QStringLiteral("Live Backup")))
                Show(ClientStrings::Load(IDS_AVI_CONVERSION_FAILED), SharedState::AppTitle());
            return;
        }
        case DVR_EVENT_SETUP_TAKEN:
            if (!active || mode != ViewMode::RemoteSetup)
                return;
            // The setup pages' dialogs go first, before the record they edit is given up. The
            // record page's dialog is titled "Recording Properties".
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && (w->windowTitle() == QStringLiteral("PTZ Properties") ||
                                       w->windowTitle() == QStringLiteral("Recording Properties") ||
                                       w->windowTitle() == QStringLiteral("Record Properties") ||
                                       w->windowTitle() == QStringLiteral("User")))
                    w->close();
            m_host.ReturnToLive();
            Show(ClientStrings::Load(IDS_INTERRUPTED_BY_ADMIN), SharedState::AppTitle());
            return;
        case DVR_EVENT_TITLES_CHANGED:
        case DVR_EVENT_CAMERAS_CHANGED: {
            // The connection thread has read the camera info again before it passed the event on.
            // Search shows the active recorder's cameras only; another recorder's titles must not
            // land on them.
            if (notify.code == DVR_EVENT_TITLES_CHANGED && (mode != ViewMode::Search || active)) {
                UpdateCameraTitles(m_state, slot);
                m_host.RepaintVideo();
            }
            return;
        }
        default:
            return;
        }
    }
    case DVR_NOTIFY_STREAM_ERROR:
        OnStreamError(slot);
        return;
    default:
        // Backup events arrive with the backup features.
        return;
    }
}

void CConnectionManager::OnStreamError(int slot) {
    RecorderEntry* entry = m_state.recorders[slot].load();
    const ViewMode mode = m_state.Mode();
    if (!entry->connected && mode != ViewMode::Search) {
        // A connection that never finished opening: its thread closes it without a word.
        if (CServer* server = Server(slot))
            server->RequestDisconnect(nullptr);
    }
    if (IsLiveView(mode))
        m_host.FailLiveBackup();
    else if (entry == m_state.activeRecorder.load())
        m_host.FailSearchBackup();
    if (!m_state.searchPlaying.load()) {
        if (++m_state.stallCounters[slot] >= 3) {
            if (!IsLiveView(mode) && mode != ViewMode::Idle)
                m_host.ReturnToLive();
            SetPendingReason(slot, ClientStrings::Load(IDS_REMOTE_DISCONNECTED));
            DisconnectSlot(slot);
            m_state.stallCounters[slot] = 0;
        }
    } else if (entry == m_state.activeRecorder.load()) {
        if (++m_state.playbackStallCounter >= 2) {
            m_host.StopPlayback();
            m_state.playbackStallCounter = 0;
        }
    }
}

// --- Trying lost connections again -----------------------------------------------------------------

bool CConnectionManager::IsRetrying(const RecorderEntry* entry) const {
    return entry && entry->slot >= 0 && entry->slot < kMaxRecorders && m_retries[entry->slot].on &&
           m_retries[entry->slot].entry == entry;
}

void CConnectionManager::StartRetrying(RecorderEntry& entry, bool again) {
    Retry& retry = m_retries[entry.slot];
    retry.entry = &entry;
    retry.on = true;
    retry.failures = again ? retry.failures + 1 : 0;
    retry.login = nullptr;
    m_state.retrying[entry.slot] = 1;
    retry.timer->start(RetryPolicy::PauseMs(retry.failures));
    m_host.ShowConnectionState(&entry, false);
}

void CConnectionManager::StopRetrying(RecorderEntry* entry) {
    if (!IsRetrying(entry))
        return;
    const int slot = entry->slot;
    Retry& retry = m_retries[slot];
    retry.timer->stop();
    retry.on = false;
    retry.entry = nullptr;
    m_state.retrying[slot] = 0;
    if (retry.login) {
        // Its login is not waited for here: it is given up, and the thread goes when it returns.
        retry.login->AbandonLogin();
        if (m_servers[slot].get() == retry.login)
            m_abandoned.push_back(std::move(m_servers[slot]));
        retry.login = nullptr;
    }
    m_host.ShowConnectionState(entry, false);
}

bool CConnectionManager::SameRecorderConnected(const RecorderEntry& entry) const {
    for (const auto& slot : m_state.recorders) {
        const RecorderEntry* other = slot.load();
        if (other && other != &entry && other->connected && std::strcmp(other->address, entry.address) == 0 &&
            std::strcmp(other->port, entry.port) == 0)
            return true;
    }
    return false;
}

void CConnectionManager::TryAgain(int slot) {
    Retry& retry = m_retries[slot];
    RecorderEntry* entry = retry.entry;
    if (!retry.on || !entry || retry.login || m_ending)
        return;
    // Put off, without counting as a failure: a view that shows no live pictures (the login
    // starts them), the operator's own login, a full set of connections, or the same recorder
    // connected under another entry.
    if (!StreamsLive(m_state.Mode()) || m_connecting || m_state.connectedCount.load() >= kMaxConnected ||
        SameRecorderConnected(*entry)) {
        retry.timer->start(RetryPolicy::PauseMs(retry.failures));
        return;
    }
    EndConnectionThread(slot);
    auto server = std::make_unique<CServer>(m_state, slot, &m_host);
    if (!server->Start()) {
        retry.timer->start(RetryPolicy::PauseMs(++retry.failures));
        return;
    }
    CServer* login = server.get();
    retry.login = login;
    m_servers[slot] = std::move(server);
    login->RequestQuietLogin(*entry, this, [this, slot, login](int result, const LoginResult& found) {
        OnRetryLogin(slot, login, result, found);
    });
}

bool CConnectionManager::EndAbandoned(CServer* server) {
    for (auto it = m_abandoned.begin(); it != m_abandoned.end(); ++it) {
        if (it->get() == server) {
            // Its recorder is no longer tried: the thread's end closes what the login opened.
            m_abandoned.erase(it);
            return true;
        }
    }
    return false;
}

void CConnectionManager::OnRetryLogin(int slot, CServer* server, int result, const LoginResult& login) {
    if (EndAbandoned(server))
        return;
    Retry& retry = m_retries[slot];
    if (!retry.on || retry.login != server)
        return;
    RecorderEntry* entry = retry.entry;
    if (result == DVR_OK) {
        // The thread takes the connection on (its stream and camera info) before the window
        // shows it; until then the login counts as running.
        server->RequestAdopt(ItemOf(entry), entry, StreamsLive(m_state.Mode()), this,
                             [this, slot, server, login] { OnRetryAdopted(slot, server, login); });
        return;
    }
    retry.login = nullptr;
    EndConnectionThread(slot);
    if (RetryPolicy::WorthRetrying(result)) {
        retry.timer->start(RetryPolicy::PauseMs(++retry.failures));
        return;
    }
    // The recorder answered and refused: the operator is told why the trying ends.
    StopRetrying(entry);
    Show(LoginFailureText(result), SharedState::AppTitle());
}

void CConnectionManager::OnRetryAdopted(int slot, CServer* server, const LoginResult& login) {
    if (EndAbandoned(server))
        return;
    Retry& retry = m_retries[slot];
    if (!retry.on || retry.login != server)
        return;
    RecorderEntry* entry = retry.entry;
    retry.login = nullptr;
    retry.on = false;
    retry.entry = nullptr;
    retry.back.start();
    m_state.retrying[slot] = 0;
    m_keepClosed[slot] = false;
    LoginResult taken = login;
    taken.connectedCount = ++m_state.connectedCount;
    retry.adopting = true;
    OnConnectionChanged(true, ItemOf(entry), &taken);
    retry.adopting = false;
}

void CConnectionManager::RestoreDivisions(const RecorderEntry& entry) {
    NoTree noTree;
    ITreeMarker& tree = m_treeMarker ? *m_treeMarker : noTree;
    for (int c = 0; c < std::clamp(entry.cameraCount, 0, 16); ++c) {
        const int division = m_lastDivisions[entry.slot][c];
        const CameraNode* node = m_state.cameraNodes[entry.slot * 16 + c].load();
        // A division the operator gave another camera meanwhile keeps it.
        if (division < 0 || division >= kDivisionCount || !node ||
            m_state.divisions[division].assigned.load())
            continue;
        PlaceCameraInDivision(m_state, division, *node, tree);
    }
}
