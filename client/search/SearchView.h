#pragma once

#include "search/DayLog.h"

#include <QDateTime>
#include <QObject>
#include <QRect>
#include <functional>
#include <vector>

class CCalendar;
class CServer;
class CTimeSearchDlg;
class QWidget;

// What the search view asks of the main window.
struct SearchViewHooks {
    // The active recorder's connection thread, or null when none is connected.
    std::function<CServer*()> server;
    // The time of day the date-time picker shows, and setting the picker.
    std::function<QTime()> pickerTime;
    std::function<void(const QDateTime&)> setPicker;
    // The playback group (its buttons and speed) as the loaded day and the chosen cameras allow.
    std::function<void(bool enabled)> setPlaybackEnabled;
    // The recorder's log could not be read: the window goes back to live view and says so.
    std::function<void()> logFailed;
};

// The main window's part of Search: the recording calendar and the time search bar, the month
// check and the day load asked of the active recorder's connection thread, and the search time
// they give the playback commands. User-interface thread only; the window owns it and forwards
// the catalogue messages of Search to it.
class SearchView : public QObject {
    Q_OBJECT
public:
    // The calendar goes into `calendarArea`, the bar into `barArea`, both children of `parent`;
    // the bar tells `window` its cursor's minute (WM_TIMEBAR_MINUTE).
    SearchView(QWidget* parent, QObject* window, const QRect& calendarArea, const QRect& barArea,
               SearchViewHooks hooks);

    CCalendar* Calendar() const { return m_calendar; }
    CTimeSearchDlg* Bar() const { return m_bar; }

    void Show(bool shown);
    // Search begins with a recorder (again): its date, its cameras, nothing chosen yet.
    void Begin(const _sDVR_DTIME& recorderNow, int cameras);
    // WM_SEARCH_ENTERED: the shown month's recorded days, then the search day's map.
    void OnEntered();
    void MonthCheck();
    void DayLoad();
    void OnMonthCheckDone(const std::vector<QDate>& recordedDays);
    // Null when the log could not be read.
    void OnDayMapReady(const DayMapBytes* map);

    // Moves the search to a moment (the log viewer's Go to Timeline): another day becomes the
    // calendar's search day and is loaded (another month is checked first), the bar's cursor goes
    // to the moment's minute and the picker to the moment, so playback starts there.
    void GoTo(const QDateTime& at);
    // WM_TIMEBAR_MINUTE: the picker takes the minute on the calendar's day.
    void OnMinute(int minute);
    // A played frame's time moves the bar's cursor.
    void FollowFrame(const QDateTime& at);
    // The search time: the calendar's day and the picker's time of day.
    QDateTime SearchTime() const;
    std::uint32_t CameraMask() const;
    // The calendar, the bar and the playback group while nothing is outstanding.
    void SetControlsEnabled(bool enabled);
    void GoToFirstRecording();
    void GoToLastRecording();

private:
    void UpdatePlayback();

    SearchViewHooks m_hooks;
    CCalendar* m_calendar = nullptr;
    CTimeSearchDlg* m_bar = nullptr;
    int m_cameras = 0;
    bool m_dayLoaded = false;
};
