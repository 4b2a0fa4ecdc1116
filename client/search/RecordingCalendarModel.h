#pragma once

#include <QDate>
#include <mutex>
#include <vector>

// The month the recording calendar shows, its selected and marked days, and the days of that month
// on which the search recorder holds recordings; no widgets, so the rules run without a display.
//
// The grid has 42 cells, 6 rows of 7 columns starting on Sunday. The first cell shows day 1 of the
// displayed month and the end cell is one past the last day. Set from a date, the first cell is the
// weekday of the 1st (0 = Sunday); the arrows instead derive it from the month left behind, and then
// keep a whole row of the previous month's days where the month begins on a Sunday (first cell 7).
// Operators know this look, so it stays.
//
// Threads: everything but AddRecordedDay runs on the user-interface thread, which alone writes the
// displayed month and year, the days and the cells. AddRecordedDay comes from a connection thread.
// m_lock guards the recorded days, and the displayed month and year while they are written, so
// that an answer is judged against the month actually on screen; the user-interface thread reads
// its own fields without the lock.
class RecordingCalendarModel {
public:
    static constexpr int kColumns = 7;
    static constexpr int kRows = 6;
    static constexpr int kCells = kColumns * kRows;

    // Which month a cell's number belongs to.
    enum class CellMonth { Previous, Displayed, Next };
    struct CellDay {
        int day;
        CellMonth month;
    };

    // What a click on a day did.
    enum class Click {
        Ignored,           // nothing changed: outside the grid, or a day without recordings
        DayChosen,         // a recorded day of the displayed month is now selected
        DayChosenElsewhere // a recorded day of the neighbouring month: that month is now displayed
    };

    // The calendar opens on `today`, selected but not marked: the mark is the recorder's date.
    explicit RecordingCalendarModel(const QDate& today = QDate::currentDate());
    RecordingCalendarModel(const RecordingCalendarModel&) = delete;
    RecordingCalendarModel& operator=(const RecordingCalendarModel&) = delete;

    // Days in a month of the Gregorian calendar; 0 for a month outside 1-12.
    static int DaysInMonth(int year, int month);

    // Displays the date's month with the date selected and marked. An invalid date clears the
    // month, year, selection and mark to -1 and leaves an empty grid.
    void SetDate(const QDate& date);

    // The arrows. The selected day number is kept, except that it shrinks to the new month's last
    // day where the month is shorter, so that the search date stays a real day. Nothing happens
    // while no month is displayed.
    void PreviousMonth();
    void NextMonth();

    // A left-button release on a cell (0-41; anything else is outside the grid). A day of a
    // neighbouring month moves the calendar to that month first; unless the day is among the
    // recorded days the calendar returns to where it was.
    Click ClickCell(int cell);

    // Answers of the month check. AddRecordedDay may be called from any thread; a day of another
    // month than the displayed one is a late answer for a month already left and is dropped.
    void ClearRecordedDays();
    void AddRecordedDay(const QDate& day);
    // The recorded days of the displayed month, in order of arrival.
    std::vector<int> RecordedDaysShown() const;
    bool IsRecordedDayShown(int day) const;

    int DisplayedYear() const { return m_year; }
    int DisplayedMonth() const { return m_month; }
    int SelectedDay() const { return m_selectedDay; }
    bool HasMonth() const { return m_month > 0; }
    // Displayed year and month with the selected day; invalid while any of them is unset.
    QDate SearchDate() const;

    int MarkDay() const { return m_markDay; }
    int MarkMonth() const { return m_markMonth; }
    int MarkYear() const { return m_markYear; }
    // The mark shows only while its month is displayed.
    bool IsMarkShown() const;

    int FirstCell() const { return m_firstCell; }
    int EndCell() const { return m_endCell; }
    // The cell of a day of the displayed month; -1 for a day outside it.
    int CellOfDay(int day) const;
    // The number a cell shows and the month it belongs to. The previous month of January is
    // December, 31 days long like any other.
    CellDay DayInCell(int cell) const;

private:
    struct Saved {
        int year, month, selectedDay, firstCell, endCell;
    };

    // Moving the month and the cells alone; the selected day is the caller's business.
    void StepBack();
    void StepForward();
    void SetMonth(int year, int month);
    void ClampSelectedDay();
    Saved Save() const;
    void Restore(const Saved& saved);

    mutable std::mutex m_lock;
    int m_month = -1;
    int m_year = -1;
    int m_selectedDay = -1;
    int m_markDay = -1;
    int m_markMonth = -1;
    int m_markYear = -1;
    int m_firstCell = 0;
    int m_endCell = 0;
    std::vector<QDate> m_recordedDays; // under m_lock
};
