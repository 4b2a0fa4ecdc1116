// The main window's side of recorder connections: the server list's connection commands, and what
// the connection threads and the connection manager ask of the window.
#include "ClientStrings.h"
#include "ClientTemplates.h"
#include "app/CMainDialog.h"
#include "app/CMainMenuBar.h"
#include "app/CMainStatusBar.h"
#include "app/FixedText.h"
#include "app/MessagePosting.h"
#include "backup/BackupCommands.h"
#include "connection/CConnectionManager.h"
#include "connection/CDialogConnectionControl.h"
#include "connection/CServer.h"
#include "connection/CServerList.h"

#include <QAbstractButton>

// Slot numbers are resolved to recorder entries through the server list, and the connection
// manager does the connecting and disconnecting. A connection is begun in Live or Idle alone, so
// the command does nothing in the other modes. The host callbacks pass each request on to the
// backup commands, the display thread or the window's message queue. The backup commands are
// tested for null before use because that pointer starts out null.
void CMainDialog::ConnectSlot(int slot) {
    const ViewMode mode = m_state.Mode();
    if (mode != ViewMode::Live && mode != ViewMode::Idle)
        return;
    RecorderEntry* entry = m_serverList->Entry(slot);
    m_connections->Connect(entry, CConnectionManager::ItemOf(entry));
}

void CMainDialog::DisconnectSlot(int slot) {
    // A refusal here leaves the connection untouched; without backup commands nothing is asked.
    if (m_backup && !m_backup->ConfirmDisconnect())
        return;
    m_connections->DisconnectEntry(m_serverList->Entry(slot));
}

void CMainDialog::SetPendingDisconnectReason(int slot, const QString& reason) {
    m_connections->SetPendingReason(slot, reason);
}

void CMainDialog::FailLiveBackup() {
    if (m_backup)
        m_backup->FailLiveBackup();
}

void CMainDialog::FailSearchBackup() {
    if (m_backup)
        m_backup->FailSearchBackup();
}

void CMainDialog::RepaintVideo() {
    PostToDisplay(WM_DISPLAY_REDRAW, 0, 0);
}

void CMainDialog::ShowConnectionState(RecorderEntry* entry, bool connected) {
    if (CDialogConnectionControl* panel = ConnectionPanel())
        panel->Sync();
    // The pane speaks for the selected recorder, so a change on another one leaves its text alone.
    if (entry && entry == m_state.selectedRecorder.load())
        m_statusBar->SetPaneText(
            0, QStringLiteral("%1:%2").arg(
                   Field(entry->name), ClientStrings::Load(connected ? IDS_CONNECTED : IDS_DISCONNECTED)));
}

void CMainDialog::CloseLoginProgress() {
    PostToWindow(this, WM_LOGIN_PROGRESS_CLOSE);
}

void CMainDialog::RestoreWindow() {
    if (isMinimized())
        showNormal();
}
