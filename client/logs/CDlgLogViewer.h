#pragma once

#include "app/MessageMap.h"
#include "controls/CSkinDialog.h"
#include "logs/LogViewerModel.h"

#include <QDateTime>
#include <functional>

class CReportListCtrl;

// What the log viewer asks of the window that opened it.
struct LogViewerHooks {
    // Search playback is running (the viewer then refuses Search and Go to Timeline).
    std::function<bool()> playing;
    // The active recorder's camera count, for the Camera column.
    std::function<int()> cameraCount;
    // Asks the active recorder for the log of a range and returns the query's number (never 0).
    // The entries come back as WM_LOG_DATA with that number in wParam, then the end through
    // QueryEnded. 0 when no recorder can be asked.
    std::function<unsigned(const QDateTime& from, const QDateTime& to)> query;
};

// The "Log Viewer": the active recorder's log entries of a time range, a page of 100 rows at a
// time, and Go to Timeline, which moves the search view to the selected entry. Modeless; the main
// window keeps at most one. It tells the main window WM_LOG_GOTO and WM_LOG_VIEWER_CLOSE.
// User-interface thread only.
class CDlgLogViewer : public CSkinDialog {
    Q_OBJECT
public:
    CDlgLogViewer(QObject* window, LogViewerHooks hooks, QWidget* parent = nullptr);

    // The time the four pickers start at; given before the window is created.
    void SetInitialTime(const QDateTime& dateTime) { m_initialTime = dateTime; }

    // The query's end: `complete` false when the recorder's log could not be read to the end.
    void QueryEnded(unsigned query, bool complete);

    CReportListCtrl* List() const;
    bool InProgress() const { return m_inProgress; }
    const LogViewerModel& Model() const { return m_model; }
    // What the status line says, empty when it is hidden.
    QString StatusText() const;

    // The buttons' actions.
    void OnSearch();
    void OnGoToTimeline();
    void OnNextPage();
    void OnPreviousPage();
    void OnClose();

protected:
    bool OnInitDialog() override;
    // Escape does nothing here; Close (or Enter) ends the viewer.
    void OnCancel() override {}
    void OnOK() override { OnClose(); }
    // Closed from outside (a disconnection closes the recorder's dialogs): as Close.
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;

private:
    void OnLogData(AppMessage& m);
    void ShowPage();
    void UpdatePageButtons();
    void SetSearchControlsEnabled(bool enabled);
    void SetStatus(const QString& text);
    bool RefuseWhilePlaying();
    int CameraCount() const;

    QObject* m_window;
    LogViewerHooks m_hooks;
    MessageMap m_messages;
    LogViewerModel m_model;
    QDateTime m_initialTime;
    QDateTime m_start;
    QDateTime m_end;
    unsigned m_query = 0; // the latest search's number; items of older ones are dropped
    bool m_inProgress = false;
    bool m_closing = false;
};
