#include "search/RecordingCalendarModel.h"

#include <algorithm>

RecordingCalendarModel::RecordingCalendarModel(const QDate& today) {
    SetDate(today);
    // Until search starts there is no recorder date to mark.
    m_markDay = m_markMonth = m_markYear = -1;
}

int RecordingCalendarModel::DaysInMonth(int year, int month) {
    if (month < 1 || month > 12)
        return 0;
    return QDate(year, month, 1).daysInMonth();
}

void RecordingCalendarModel::SetMonth(int year, int month) {
    std::lock_guard lock(m_lock);
    m_year = year;
    m_month = month;
}

void RecordingCalendarModel::SetDate(const QDate& date) {
    if (!date.isValid()) {
        SetMonth(-1, -1);
        m_selectedDay = m_markDay = m_markMonth = m_markYear = -1;
        m_firstCell = m_endCell = 0;
        return;
    }
    SetMonth(date.year(), date.month());
    m_selectedDay = m_markDay = date.day();
    m_markMonth = date.month();
    m_markYear = date.year();
    // Qt counts Monday 1 to Sunday 7; the grid starts on Sunday.
    m_firstCell = QDate(date.year(), date.month(), 1).dayOfWeek() % 7;
    m_endCell = m_firstCell + date.daysInMonth();
}

void RecordingCalendarModel::StepBack() {
    const int month = m_month == 1 ? 12 : m_month - 1;
    const int year = m_month == 1 ? m_year - 1 : m_year;
    SetMonth(year, month);
    const int days = DaysInMonth(year, month);
    m_firstCell = (m_firstCell - days + 35) % 7;
    if (m_firstCell == 0)
        m_firstCell = 7;
    m_endCell = m_firstCell + days;
}

void RecordingCalendarModel::StepForward() {
    const int month = m_month == 12 ? 1 : m_month + 1;
    const int year = m_month == 12 ? m_year + 1 : m_year;
    SetMonth(year, month);
    m_firstCell = m_endCell % 7;
    if (m_firstCell == 0)
        m_firstCell = 7;
    m_endCell = m_firstCell + DaysInMonth(year, month);
}

void RecordingCalendarModel::ClampSelectedDay() {
    // Kept as it was, the 31st in a 30-day month would make the search date invalid, and the next
    // month check and day load would find nothing although the month has recordings.
    m_selectedDay = std::min(m_selectedDay, DaysInMonth(m_year, m_month));
}

void RecordingCalendarModel::PreviousMonth() {
    if (!HasMonth())
        return;
    StepBack();
    ClampSelectedDay();
}

void RecordingCalendarModel::NextMonth() {
    if (!HasMonth())
        return;
    StepForward();
    ClampSelectedDay();
}

RecordingCalendarModel::Saved RecordingCalendarModel::Save() const {
    return {m_year, m_month, m_selectedDay, m_firstCell, m_endCell};
}

void RecordingCalendarModel::Restore(const Saved& saved) {
    SetMonth(saved.year, saved.month);
    m_selectedDay = saved.selectedDay;
    m_firstCell = saved.firstCell;
    m_endCell = saved.endCell;
}

RecordingCalendarModel::Click RecordingCalendarModel::ClickCell(int cell) {
    if (cell < 0 || cell >= kCells || !HasMonth())
        return Click::Ignored;
    const Saved saved = Save();
    bool moved = false;
    if (cell >= m_firstCell && cell < m_endCell) {
        m_selectedDay = cell - m_firstCell + 1;
    } else if (cell < m_firstCell) {
        const int oldFirst = m_firstCell;
        StepBack();
        m_selectedDay = DaysInMonth(m_year, m_month) - (oldFirst - cell - 1);
        moved = true;
    } else {
        const int oldEnd = m_endCell;
        StepForward();
        m_selectedDay = cell - oldEnd + 1;
        moved = true;
    }
    if (!IsRecordedDayShown(m_selectedDay)) {
        Restore(saved);
        return Click::Ignored;
    }
    return moved ? Click::DayChosenElsewhere : Click::DayChosen;
}

void RecordingCalendarModel::ClearRecordedDays() {
    std::lock_guard lock(m_lock);
    m_recordedDays.clear();
}

void RecordingCalendarModel::AddRecordedDay(const QDate& day) {
    if (!day.isValid())
        return;
    std::lock_guard lock(m_lock);
    if (day.year() != m_year || day.month() != m_month)
        return;
    m_recordedDays.push_back(day);
}

std::vector<int> RecordingCalendarModel::RecordedDaysShown() const {
    std::vector<int> days;
    std::lock_guard lock(m_lock);
    for (const QDate& d : m_recordedDays)
        if (d.year() == m_year && d.month() == m_month)
            days.push_back(d.day());
    return days;
}

bool RecordingCalendarModel::IsRecordedDayShown(int day) const {
    std::lock_guard lock(m_lock);
    return std::any_of(m_recordedDays.begin(), m_recordedDays.end(), [&](const QDate& d) {
        return d.year() == m_year && d.month() == m_month && d.day() == day;
    });
}

QDate RecordingCalendarModel::SearchDate() const {
    if (!HasMonth() || m_selectedDay < 1)
        return QDate();
    return QDate(m_year, m_month, m_selectedDay);
}

bool RecordingCalendarModel::IsMarkShown() const {
    return m_markDay > 0 && m_markMonth == m_month && m_markYear == m_year;
}

int RecordingCalendarModel::CellOfDay(int day) const {
    if (!HasMonth() || day < 1 || day > m_endCell - m_firstCell)
        return -1;
    return m_firstCell + day - 1;
}

RecordingCalendarModel::CellDay RecordingCalendarModel::DayInCell(int cell) const {
    if (cell < m_firstCell) {
        const int previousLength = m_month == 1 ? 31 : DaysInMonth(m_year, m_month - 1);
        return {previousLength - (m_firstCell - 1 - cell), CellMonth::Previous};
    }
    if (cell < m_endCell)
        return {cell - m_firstCell + 1, CellMonth::Displayed};
    return {cell - m_endCell + 1, CellMonth::Next};
}
