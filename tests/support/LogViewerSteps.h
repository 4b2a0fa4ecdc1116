#pragma once
// The log viewer the operator's way in a started window: Search with camera 1 chosen and playback
// stopped, "Logviewer", a range in the viewer's pickers, its Search, and the rows it shows.

#include "LogTemplates.h"
#include "SearchSteps.h"
#include "SearchTemplates.h"
#include "controls/CReportListCtrl.h"
#include "logs/CDlgLogViewer.h"
#include "logs/LogViewerCommands.h"

#include <QStringList>
#include <memory>
#include <vector>

class LogViewerSteps {
public:
    LogViewerSteps(const std::unique_ptr<CMainDialog>& dialog, const SharedState& state)
        : m_dialog(dialog), m_state(state) {}

    // Search with camera 1 chosen and playback stopped: the search tools wait for that.
    bool EnterSearchStopped() {
        if (!EnterSearchMode(*m_dialog, m_state))
            return false;
        CTimeSearchDlg* bar = m_dialog->Search()->Bar();
        qobject_cast<QAbstractButton*>(bar->Control(IDC_TIMEBAR_ROW1))->click();
        if (!WaitFor([&] { return Button(IDC_PLAY_STOP)->isEnabled(); }))
            return false;
        Button(IDC_PLAY_STOP)->click();
        return Button(IDC_LOG_VIEWER)->isEnabled();
    }

    CDlgLogViewer* Viewer() const { return m_dialog->LogViewer()->Viewer(); }
    QAbstractButton* ViewerButton(int id) const { return Viewer()->Get<QAbstractButton>(id); }

    CDlgLogViewer* OpenViewer() {
        Button(IDC_LOG_VIEWER)->click();
        return Viewer();
    }

    // Chooses the range in the viewer's pickers and presses its Search.
    void PressSearch(const QDateTime& from, const QDateTime& to) {
        CDlgLogViewer* viewer = Viewer();
        viewer->Get<QDateTimeEdit>(IDC_LOG_START_DATE)->setDate(from.date());
        viewer->Get<QDateTimeEdit>(IDC_LOG_START_TIME)->setTime(from.time());
        viewer->Get<QDateTimeEdit>(IDC_LOG_END_DATE)->setDate(to.date());
        viewer->Get<QDateTimeEdit>(IDC_LOG_END_TIME)->setTime(to.time());
        ViewerButton(IDC_LOG_SEARCH)->click();
    }
    // The same, and the answer: true once the viewer's Search can be pressed again.
    bool Search(const QDateTime& from, const QDateTime& to) {
        PressSearch(from, to);
        return WaitFor([&] { return ViewerButton(IDC_LOG_SEARCH)->isEnabled(); });
    }

    std::vector<QStringList> Rows() const {
        std::vector<QStringList> rows;
        const CReportListCtrl* list = Viewer()->List();
        for (int r = 0; r < list->RowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < list->ColumnCount(); ++c)
                row << list->ItemText(r, c);
            rows.push_back(row);
        }
        return rows;
    }

private:
    QAbstractButton* Button(int id) const { return qobject_cast<QAbstractButton*>(m_dialog->Control(id)); }

    const std::unique_ptr<CMainDialog>& m_dialog;
    const SharedState& m_state;
};
