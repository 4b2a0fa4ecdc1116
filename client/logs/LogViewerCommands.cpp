#include "logs/LogViewerCommands.h"

#include "app/MessagePosting.h"
#include "connection/CServer.h"
#include "logs/CDlgLogViewer.h"
#include "logs/LogItem.h"

#include <QWidget>

LogViewerCommands::LogViewerCommands(QWidget* window, LogViewerCommandsHooks hooks)
    : QObject(window), m_window(window), m_hooks(std::move(hooks)) {}

LogViewerCommands::~LogViewerCommands() {
    CancelQuery();
    delete m_viewer;
}

void LogViewerCommands::Open() {
    if (m_viewer) {
        m_viewer->raise();
        m_viewer->activateWindow();
        return;
    }
    LogViewerHooks hooks;
    hooks.playing = m_hooks.playing;
    hooks.cameraCount = m_hooks.cameraCount;
    hooks.query = [this](const QDateTime& from, const QDateTime& to) { return Query(from, to); };
    m_viewer = new CDlgLogViewer(m_window, std::move(hooks), m_window);
    m_viewer->SetInitialTime(m_hooks.searchTime ? m_hooks.searchTime() : QDateTime::currentDateTime());
    m_viewer->Create();
    // A window of its own at the screen's corner, beside the main window.
    m_viewer->move(0, 0);
    m_viewer->show();
    if (m_hooks.setSearchToolsEnabled)
        m_hooks.setSearchToolsEnabled(false);
}

void LogViewerCommands::Close() {
    if (!m_viewer)
        return;
    CancelQuery();
    CDlgLogViewer* viewer = m_viewer;
    m_viewer = nullptr;
    viewer->hide();
    viewer->deleteLater();
    if (m_hooks.setSearchToolsEnabled && !(m_hooks.playing && m_hooks.playing()))
        m_hooks.setSearchToolsEnabled(true);
}

unsigned LogViewerCommands::Query(const QDateTime& from, const QDateTime& to) {
    CServer* server = m_hooks.server ? m_hooks.server() : nullptr;
    if (!server)
        return 0;
    CancelQuery();
    const unsigned query = ++m_lastQuery == 0 ? ++m_lastQuery : m_lastQuery;
    m_askedServer = server;
    // The end comes to the window after the entries the thread posted it, and goes on to the
    // viewer behind them.
    server->QueryLog(query, from, to, m_window, [this, query](bool complete) {
        if (m_askedServer && query == m_lastQuery)
            m_askedServer = nullptr;
        if (CDlgLogViewer* viewer = m_viewer)
            PostCall(viewer, [viewer, query, complete] { viewer->QueryEnded(query, complete); });
    });
    return query;
}

void LogViewerCommands::CancelQuery() {
    if (m_askedServer)
        m_askedServer->CancelLogQuery(m_lastQuery);
    m_askedServer = nullptr;
}

void LogViewerCommands::OnLogData(AppMessage& m) {
    if (!m_viewer)
        return; // the item goes with the message
    std::optional<LogItem> item = m.TakePayload<LogItem>();
    if (!item)
        return;
    auto payload = std::make_unique<PayloadOf<LogItem>>(*item);
    const auto address = reinterpret_cast<std::intptr_t>(&payload->value);
    PostToWindow(m_viewer, WM_LOG_DATA, m.WParam(), address, std::move(payload));
}

void LogViewerCommands::OnGoTo(AppMessage& m) {
    const std::optional<QDateTime> at = m.TakePayload<QDateTime>();
    if (at && at->isValid() && m_hooks.goTo)
        m_hooks.goTo(*at);
}

CDlgLogViewer* LogViewerCommands::Viewer() const {
    return m_viewer;
}
