// The main window's part of remote setup: what SetupCommands asks of the window.
#include "ClientTemplates.h"
#include "app/CMainDialog.h"
#include "app/CMainStatusBar.h"
#include "app/CVideoAreaWidget.h"
#include "connection/CConnectionManager.h"
#include "connection/CServer.h"
#include "connection/CServerList.h"
#include "display/ChannelLabels.h"
#include "setup/SetupCommands.h"

// Wraps the window's connections, view mode, status bar and server list in lambdas and hands them
// to a new SetupCommands, which reaches them through these hooks. Each lambda captures the raw
// window pointer, so none may be called once the window is gone.
void CMainDialog::CreateSetupCommands() {
    SetupCommandsHooks hooks;
    hooks.server = [this](const RecorderEntry* entry) -> CServer* {
        // Gives null for a null entry or before a connection manager exists, so callers must check
        // the result.
        return entry && m_connections ? m_connections->Server(entry->slot) : nullptr;
    };
    hooks.enterSetupMode = [this] {
        // Latched before the switch and not undone here whatever SwitchMode returns;
        // relatchModeButton sets the button from the current mode.
        LatchModeButton(IDC_SETUP);
        return SwitchMode(ViewMode::RemoteSetup);
    };
    hooks.relatchModeButton = [this] {
        // Any mode other than Search, RemoteSetup included, latches the live button.
        LatchModeButton(m_state.Mode() == ViewMode::Search ? IDC_SEARCH_MODE : IDC_LIVE_MODE);
    };
    hooks.makeActive = [this](RecorderEntry* entry) {
        m_state.selectedRecorder = entry;
        MakeActive(entry);
    };
    hooks.setStatus = [this](const QString& text) { m_statusBar->SetPaneText(1, text); };
    hooks.refreshTitles = [this](int slot) {
        UpdateCameraTitles(m_state, slot);
        m_videoArea->update();
    };
    hooks.disconnect = [this](RecorderEntry* entry, const QString& reason) {
        m_statusBar->SetPaneText(1, reason);
        m_connections->DisconnectEntry(entry);
        // After the operator's disconnection reset it, so the closed connection shows it.
        SetPendingDisconnectReason(entry->slot, reason);
    };
    hooks.storePassword = [this](RecorderEntry* entry, const QString& password) {
        m_serverList->SetPassword(entry->slot, password);
    };
    m_setup = new SetupCommands(m_state, this, m_client, std::move(hooks));
}
