#pragma once

#include "app/MessageMap.h"
#include "controls/CSkinDialog.h"
#include "search/RecordingCalendarModel.h"

#include "qvdvrsdk.h"

#include <QDate>
#include <QRect>

// The search mode's month calendar: the month of the active search recorder, its recorded days in
// bold, the recorder's date marked green and the search day circled. It only shows and forwards;
// the rules are RecordingCalendarModel's. The calendar never asks the recorder: after a month
// change the window runs the month check, whose answers come back through AddRecordedDay.
//
// A plain child of the main window's calendar area (166 x 182 pixels). The grid is laid out for
// that area; see CellRect.
class CCalendar : public CSkinDialog {
    Q_OBJECT
public:
    explicit CCalendar(QWidget* parent = nullptr);

    // The recorder's date when search starts: displayed, selected and marked. Only the year,
    // month and day are read.
    void SetRecorderDate(const _sDVR_DTIME& date);
    // Displays, selects and marks a date; an invalid one leaves every date field at -1. Asks for
    // no month check.
    void SetDate(const QDate& date);
    void ClearRecordedDays();
    // Any thread: a day of the displayed month with recordings. The calendar repaints itself on
    // its own thread.
    void AddRecordedDay(const QDate& day);

    int DisplayedYear() const { return m_model.DisplayedYear(); }
    int DisplayedMonth() const { return m_model.DisplayedMonth(); }
    int SelectedDay() const { return m_model.SelectedDay(); }
    // Displayed year and month with the selected day.
    QDate SearchDate() const { return m_model.SearchDate(); }
    const RecordingCalendarModel& Model() const { return m_model; }

    // Where cell i (0-41, row i / 7, column i % 7) lies in the calendar's client area.
    static QRect CellRect(int cell);
    // The cell under a point, or -1.
    static int CellAt(const QPoint& point);

    // "Jan" ... "Dec"; empty for any other month.
    static QString MonthAbbreviation(int month);
    // What the title shows: "Sep 2024".
    QString Title() const;

signals:
    // The arrows, or a click on a recorded day of a neighbouring month, moved the calendar to
    // another month: the window runs the month check and then the day load.
    void monthChanged();
    // A click chose a recorded day of the displayed month: the window runs the day load.
    void dayChosen();

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;

private:
    void OnPreviousMonth();
    void OnNextMonth();
    // Repaints and tells screen readers what the calendar now shows.
    void Refresh();
    QString Description() const;

    RecordingCalendarModel m_model;
    MessageMap m_messages; // only queued calls: repaints asked for by other threads
};
