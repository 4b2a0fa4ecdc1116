#pragma once

#include "app/MessageMap.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <functional>

class CDlgLogViewer;
class CServer;
class QWidget;

// What the log viewer's commands ask of the main window.
struct LogViewerCommandsHooks {
    // The active recorder's connection thread, or null.
    std::function<CServer*()> server;
    // The active recorder's camera count.
    std::function<int()> cameraCount;
    // Search playback is running.
    std::function<bool()> playing;
    // The search date-time: the calendar's day with the time of the main date-time picker.
    std::function<QDateTime()> searchTime;
    // The main window's "Logviewer", "Backup" and "Refresh" buttons, which wait while a viewer
    // is open.
    std::function<void(bool enabled)> setSearchToolsEnabled;
    // Moves the search view (calendar, time bar, picker) to a moment.
    std::function<void(const QDateTime& at)> goTo;
};

// The main window's part of the log viewer: the "Logviewer" command, the one viewer's life, the
// recorder's answers on their way to it and its Go to Timeline. The window forwards the command
// and the messages WM_LOG_DATA, WM_LOG_GOTO and WM_LOG_VIEWER_CLOSE here. User-interface thread
// only.
class LogViewerCommands : public QObject {
    Q_OBJECT
public:
    // `window` owns the viewer and receives its messages and the recorder's answers.
    LogViewerCommands(QWidget* window, LogViewerCommandsHooks hooks);
    ~LogViewerCommands() override;

    // The "Logviewer" command: opens the viewer unless one is open.
    void Open();
    // WM_LOG_VIEWER_CLOSE.
    void Close();
    // WM_LOG_DATA from a connection thread: on to the viewer, or dropped with its item.
    void OnLogData(AppMessage& m);
    // WM_LOG_GOTO from the viewer.
    void OnGoTo(AppMessage& m);

    // The open viewer, or null.
    CDlgLogViewer* Viewer() const;

private:
    unsigned Query(const QDateTime& from, const QDateTime& to);
    void CancelQuery();

    QWidget* m_window;
    LogViewerCommandsHooks m_hooks;
    QPointer<CDlgLogViewer> m_viewer;
    unsigned m_lastQuery = 0;
    // The recorder asked by the running query, to stop it when the viewer goes.
    QPointer<CServer> m_askedServer;
};
