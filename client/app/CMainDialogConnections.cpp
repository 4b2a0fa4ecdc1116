// The main window's side of recorder connections: the server list's connection commands, and what
// the connection threads and the connection manager ask of the window.
#include "ClientStrings.h"
#include "ClientTemplates.h"
#include "app/CMainDialog.h"
#include "app/CMainMenuBar.h"
#include "app/CMainStatusBar.h"
#include "app/FixedText.h"
#include "app/MessagePosting.h"
#include "connection/CConnectionManager.h"
#include "connection/CDialogConnectionControl.h"
#include "connection/CServer.h"
#include "connection/CServerList.h"

#include <QAbstractButton>

void CMainDialog::ConnectSlot(int slot) {
    const ViewMode mode = m_state.Mode();
    if (mode != ViewMode::Live && mode != ViewMode::Idle)
        return;
    RecorderEntry* entry = m_serverList->Entry(slot);
    m_connections->Connect(entry, CConnectionManager::ItemOf(entry));
}

void CMainDialog::DisconnectSlot(int slot) {
    m_connections->DisconnectEntry(m_serverList->Entry(slot));
}

void CMainDialog::ReturnToLive() {
    if (m_state.Mode() != ViewMode::Live)
        SwitchMode(ViewMode::Live);
}

void CMainDialog::SetPendingDisconnectReason(const QString& reason) {
    m_connections->SetPendingReason(reason);
}

void CMainDialog::StopPlayback() {
    m_state.searchPlaying = 0;
    m_redraw.stop();
    if (const RecorderEntry* active = m_state.activeRecorder.load())
        PostToThread(m_connections->Server(active->slot), WM_STREAM_STOP);
}

void CMainDialog::StartPacingRedraw(int periodMs) {
    m_redraw.start(periodMs);
}

void CMainDialog::ApplyActiveAccountGroup() {
    const RecorderEntry* active = m_state.activeRecorder.load();
    if (!active)
        return;
    // Group 1 may search and set up (the Setup button only as "ADMIN"), 2 may only search, 3 neither;
    // other groups leave the buttons as they are.
    const int group = active->accountGroup;
    if (group >= 1 && group <= 3) {
        SetControlEnabled(IDC_SEARCH_MODE, group <= 2);
        SetControlEnabled(IDC_SETUP, group == 1 && Field(active->userName) == QStringLiteral("ADMIN"));
    }
    SetControlEnabled(IDC_LIVE_MODE, true);
    SetControlEnabled(IDC_EXIT, true);
    if (m_state.Mode() != ViewMode::FullScreen)
        RebuildMenu(false);
}

void CMainDialog::FailLiveBackup() {
    // No live backup runs before the live backup window exists.
}

void CMainDialog::EnterIdle() {
    SwitchMode(ViewMode::Idle);
}

void CMainDialog::LeaveFullScreen() {
    if (m_state.Mode() == ViewMode::FullScreen)
        SwitchMode(m_state.PreviousMode());
}

void CMainDialog::DisableRecorderControls() {
    for (int id : {IDC_LIVE_MODE, IDC_SEARCH_MODE, IDC_SETUP, IDC_EXIT, IDC_TOOLBAR_GROUP_MODES,
                   IDC_TOOLBAR_GROUP_TOOLS, IDC_PLAYBACK_AREA, IDC_CALENDAR_AREA, IDC_SEARCH_TOOLS_AREA,
                   IDC_LEFT_PANEL_AREA})
        SetControlEnabled(id, false);
}

void CMainDialog::RepaintVideo() {
    PostToDisplay(WM_DISPLAY_REDRAW, 0, 0);
}

void CMainDialog::MakeActive(RecorderEntry* entry) {
    m_state.activeRecorder = entry;
    if (entry && m_state.Mode() == ViewMode::Idle)
        SwitchMode(ViewMode::Live);
    m_menuBar->SetTitle(ModeTitle(m_state.Mode(), m_state.ModelNumber()));
    if (CDialogConnectionControl* panel = ConnectionPanel())
        panel->Sync();
}

void CMainDialog::ShowConnectionState(RecorderEntry* entry, bool connected) {
    if (CDialogConnectionControl* panel = ConnectionPanel())
        panel->Sync();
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
