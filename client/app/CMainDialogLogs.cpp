// The main window's part of the log viewer: its command, its messages and what it asks of the
// window, routed to LogViewerCommands.
#include "ClientTemplates.h"
#include "app/CMainDialog.h"
#include "logs/LogViewerCommands.h"
#include "search/SearchView.h"

void CMainDialog::CreateLogViewerCommands() {
    LogViewerCommandsHooks hooks;
    hooks.server = [this] { return ActiveServer(); };
    hooks.cameraCount = [this] {
        const RecorderEntry* active = m_state.activeRecorder.load();
        return active ? active->cameraCount : 0;
    };
    hooks.playing = [this] { return m_state.playbackState.load() == PlaybackState::Playing; };
    hooks.searchTime = [this] { return m_searchView->SearchTime(); };
    hooks.setSearchToolsEnabled = [this](bool enabled) {
        // A viewer closed by a change of mode leaves the buttons to the new mode.
        if (enabled && m_state.Mode() != ViewMode::Search)
            return;
        for (int id : {IDC_LOG_VIEWER, IDC_BACKUP, IDC_REFRESH})
            SetControlEnabled(id, enabled);
    };
    hooks.goTo = [this](const QDateTime& at) {
        if (m_state.Mode() == ViewMode::Search)
            m_searchView->GoTo(at);
    };
    m_logViewer = new LogViewerCommands(this, std::move(hooks));
}

void CMainDialog::InstallLogMessages() {
    // Before the window is built there is no viewer: an entry is dropped with its message.
    m_messages.On(WM_LOG_DATA, [this](AppMessage& m) {
        if (m_logViewer)
            m_logViewer->OnLogData(m);
    });
    m_messages.On(WM_LOG_GOTO, [this](AppMessage& m) {
        if (m_logViewer)
            m_logViewer->OnGoTo(m);
    });
    m_messages.On(WM_LOG_VIEWER_CLOSE, [this](AppMessage&) {
        if (m_logViewer)
            m_logViewer->Close();
    });
}
