// The connection thread's part of backups: the search backup run with its progress texts, and the
// live backup's start and stop asked by the live backup window. Everything here runs on the
// connection thread.
#include "app/MessagePosting.h"
#include "backup/BackupTexts.h"
#include "backup/SearchBackupOrder.h"
#include "connection/CServer.h"

// Handlers run on the connection thread. A start message that carries no order is dropped without
// an answer.
void CServer::InstallBackupMessages() {
    Messages().On(WM_SEARCH_BACKUP_START, [this](AppMessage& m) {
        if (auto order = m.TakePayload<SearchBackupOrder>())
            OnSearchBackupStart(*order);
    });
    // A wParam of 2 means the camera's backup was saved, and any other value counts as not saved.
    // The lParam is the camera, counted from 0.
    Messages().On(WM_SEARCH_BACKUP_CHANNEL_DONE, [this](AppMessage& m) {
        OnSearchBackupChannelDone(m.WParam() == 2, static_cast<int>(m.LParam()));
    });
    Messages().On(WM_SEARCH_BACKUP_STOP, [this](AppMessage&) { OnSearchBackupStop(); });
}

void CServer::RequestLiveBackupStart(QObject* context, const BackupNames::LiveEntries& entries,
                                     ResultReply reply) {
    // The handle is read when the call runs, not when it is asked for, so a connection closed in
    // between gives DVR_ERR_CLOSED. The entries are captured by copy because the caller's
    // reference may be gone by then.
    PostCall(Receiver(), [this, context, entries, reply = std::move(reply)] {
        const int handle = m_handle.load();
        const int result = handle < 0 ? DVR_ERR_CLOSED : dvrStartLiveBackup(handle, entries.data());
        m_liveBackupRunning = result == DVR_OK;
        m_liveBackupClosed = false;
        PostCall(context, [reply, result] { reply(result); });
    });
}

void CServer::RequestLiveBackupStop(QObject* context, ResultReply reply) {
    PostCall(Receiver(), [this, context, reply = std::move(reply)] {
        const int handle = m_handle.load();
        int result = DVR_ERR_CLOSED;
        // Without a connection, a stop still succeeds if the backup ended because the connection
        // closed. Clearing both flags below makes a second such stop answer DVR_ERR_CLOSED.
        if (handle >= 0)
            result = dvrStopLiveBackup(handle);
        else if (m_liveBackupClosed)
            result = DVR_OK; // the library closed the files with the connection
        m_liveBackupRunning = false;
        m_liveBackupClosed = false;
        PostCall(context, [reply, result] { reply(result); });
    });
}

void CServer::EndBackupsWithConnection() {
    // Only a backup that was running is marked closed, so a later stop request can tell it from
    // one that never started.
    if (m_liveBackupRunning) {
        m_liveBackupRunning = false;
        m_liveBackupClosed = true;
    }
    m_searchBackupRunning = false;
}

void CServer::OnSearchBackupStart(SearchBackupOrder& order) {
    const int handle = m_handle.load();
    // Kept as the checklist that OnSearchBackupChannelDone ticks off, camera by camera.
    m_backupCameras = order.request.cameras;
    // The range is the recorder's wall time, as the time bar shows it.
    std::int32_t zone[2];
    // If the zone cannot be read, the entries keep the zone values they came with.
    if (ReadZone(zone))
        for (auto& entry : order.entries) {
            entry.start.zoneA = entry.end.zoneA = zone[0];
            entry.start.zoneB = entry.end.zoneB = zone[1];
        }
    // Any earlier search backup and the current stream are stopped before the new backup is
    // started on the same handle.
    if (handle >= 0)
        dvrStopSearchBackup(handle);
    StopStream();
    const int result = handle < 0 ? DVR_ERR_CLOSED : dvrStartSearchBackup(handle, order.entries.data());
    if (result == DVR_OK) {
        m_backupStopped = false;
        m_streamStopped = false;
        m_searchBackupRunning = true;
        PostToWindow(m_state.mainWindow, WM_SEARCH_BACKUP_STARTED, 0, 0,
                     MakePayload<QString>(BackupTexts::SearchStarted(order.names)));
        return;
    }
    // The main window tells the outcomes apart by wParam: 0 for started, 1 for failed.
    PostToWindow(m_state.mainWindow, WM_SEARCH_BACKUP_STARTED, 1, 0,
                 MakePayload<QString>(BackupTexts::StartFailed(result == DVR_ERR_NO_DATA)));
}

void CServer::OnSearchBackupChannelDone(bool saved, int camera) {
    // Drops messages that arrive after a stop or a closed connection, and keeps the camera within
    // the array it indexes below.
    if (m_backupStopped || !m_searchBackupRunning || camera < 0 || camera >= DVR_MAX_CAMERAS)
        return;
    PostToWindow(m_state.mainWindow, WM_BACKUP_TEXT, 0, 0,
                 MakePayload<QString>(BackupTexts::ChannelDone(saved, camera + 1)));
    // With cameras 0 and 2 in the run, camera 2 finishing first leaves entry 0 set and the loop
    // returns. When camera 0 follows, no entry is left and the run ends.
    m_backupCameras[camera] = BackupRequest::kNotIncluded;
    // The run ends once every camera is done, whatever order the recorder finishes them in.
    for (std::int32_t value : m_backupCameras)
        if (value != BackupRequest::kNotIncluded)
            return;
    m_searchBackupRunning = false;
    PostToWindow(m_state.mainWindow, WM_SEARCH_BACKUP_ENDED, 0, 0,
                 MakePayload<QString>(BackupTexts::SearchCompleted()));
    if (m_handle.load() >= 0)
        dvrStopSearchBackup(m_handle.load());
    StopStream();
}

void CServer::OnSearchBackupStop() {
    // From here on, channel messages still waiting in the queue are ignored. The ended message is
    // posted even when there is no connection.
    m_backupStopped = true;
    if (m_handle.load() >= 0)
        dvrStopSearchBackup(m_handle.load());
    StopStream();
    m_searchBackupRunning = false;
    PostToWindow(m_state.mainWindow, WM_SEARCH_BACKUP_ENDED, 0, 0,
                 MakePayload<QString>(BackupTexts::SearchStopped()));
}
