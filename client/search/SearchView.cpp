#include "search/SearchView.h"

#include "app/MessagePosting.h"
#include "connection/CServer.h"
#include "controls/WaitCursor.h"
#include "search/CCalendar.h"
#include "search/CTimeSearchDlg.h"

SearchView::SearchView(QWidget* parent, QObject* window, const QRect& calendarArea, const QRect& barArea,
                       SearchViewHooks hooks)
    : QObject(parent), m_hooks(std::move(hooks)) {
    m_calendar = new CCalendar(parent);
    m_calendar->setGeometry(calendarArea);
    m_calendar->hide();
    m_bar = new CTimeSearchDlg(parent);
    m_bar->setGeometry(barArea);
    m_bar->SetMessageTarget(window);
    m_bar->hide();
    connect(m_calendar, &CCalendar::monthChanged, this, [this] {
        MonthCheck();
        DayLoad();
    });
    connect(m_calendar, &CCalendar::dayChosen, this, [this] { DayLoad(); });
    connect(m_bar, &CTimeSearchDlg::selectionChanged, this, [this](bool) { UpdatePlayback(); });
}

void SearchView::Show(bool shown) {
    m_calendar->setVisible(shown);
    m_bar->setVisible(shown);
    if (shown) {
        // Both lie over the video area's widget.
        m_calendar->raise();
        m_bar->raise();
    }
}

void SearchView::Begin(const _sDVR_DTIME& recorderNow, int cameras) {
    m_cameras = cameras;
    m_dayLoaded = false;
    m_calendar->SetRecorderDate(recorderNow);
    m_bar->SetCameraCount(cameras);
    m_bar->ResetChannels();
    for (int camera = 0; camera < cameras; ++camera)
        m_bar->ClearChannelMarks(camera);
    m_bar->SetCursorMinute(recorderNow.hour * 60 + recorderNow.minute);
}

void SearchView::OnEntered() {
    MonthCheck();
    DayLoad();
}

void SearchView::MonthCheck() {
    CServer* server = m_hooks.server ? m_hooks.server() : nullptr;
    if (!server)
        return;
    WaitCursor wait;
    SetControlsEnabled(false);
    m_calendar->ClearRecordedDays();
    // Days past the month's end are invalid dates; the thread answers with the last one.
    const int year = m_calendar->DisplayedYear();
    const int month = m_calendar->DisplayedMonth();
    for (int day = 1; day <= 31; ++day)
        PostToThread(server, WM_CHECK_RECORDED_DAY, static_cast<std::uintptr_t>(day - 1), 0,
                     MakePayload<QDate>(QDate(year, month, day)));
}

void SearchView::DayLoad() {
    CServer* server = m_hooks.server ? m_hooks.server() : nullptr;
    if (!server)
        return;
    WaitCursor wait;
    SetControlsEnabled(false);
    // The picker shows the moment playback will start from: the search day at its time of day.
    if (m_hooks.setPicker && m_calendar->SearchDate().isValid())
        m_hooks.setPicker(SearchTime());
    PostToThread(server, WM_LOAD_DAY_MAP, 0, 0, MakePayload<QDate>(m_calendar->SearchDate()));
}

void SearchView::OnMonthCheckDone(const std::vector<QDate>& recordedDays) {
    for (const QDate& day : recordedDays)
        m_calendar->AddRecordedDay(day);
    SetControlsEnabled(true);
    m_calendar->update();
}

void SearchView::OnDayMapReady(const DayMapBytes* map) {
    if (!map) {
        SetControlsEnabled(true);
        if (m_hooks.logFailed)
            m_hooks.logFailed();
        return;
    }
    m_bar->ApplyDayMap(map->data(), m_cameras);
    m_dayLoaded = true;
    SetControlsEnabled(true);
    m_bar->update();
}

void SearchView::GoTo(const QDateTime& at) {
    if (!at.isValid())
        return;
    const QDate day = at.date();
    if (day != m_calendar->SearchDate()) {
        const bool otherMonth =
            day.year() != m_calendar->DisplayedYear() || day.month() != m_calendar->DisplayedMonth();
        m_calendar->SetDate(day);
        // The month's recorded days would otherwise stay those of the month left.
        if (otherMonth)
            MonthCheck();
        DayLoad();
    }
    m_bar->SetCursorMinute(at.time().hour() * 60 + at.time().minute());
    if (m_hooks.setPicker)
        m_hooks.setPicker(at);
}

void SearchView::OnMinute(int minute) {
    const QDate day = m_calendar->SearchDate();
    if (minute < 0 || minute >= 24 * 60 || !day.isValid() || !m_hooks.setPicker)
        return;
    m_hooks.setPicker(QDateTime(day, QTime(minute / 60, minute % 60)));
}

void SearchView::FollowFrame(const QDateTime& at) {
    m_bar->SetCursorMinute(at.time().hour() * 60 + at.time().minute());
}

QDateTime SearchView::SearchTime() const {
    const QTime time = m_hooks.pickerTime ? m_hooks.pickerTime() : QTime(0, 0);
    return QDateTime(m_calendar->SearchDate(), time);
}

std::uint32_t SearchView::CameraMask() const {
    return m_bar->GetSelectedChannelMask();
}

void SearchView::SetControlsEnabled(bool enabled) {
    m_calendar->setEnabled(enabled);
    // The bar only while its day has recordings to choose from.
    m_bar->setEnabled(enabled && m_bar->HasMarks());
    if (enabled)
        UpdatePlayback();
    else if (m_hooks.setPlaybackEnabled)
        m_hooks.setPlaybackEnabled(false);
}

void SearchView::UpdatePlayback() {
    if (m_hooks.setPlaybackEnabled)
        m_hooks.setPlaybackEnabled(m_bar->HasMarks() && m_bar->GetSelectedChannelCount() > 0);
}

void SearchView::GoToFirstRecording() {
    m_bar->GoToFirstRecording();
}

void SearchView::GoToLastRecording() {
    m_bar->GoToLastRecording();
}
