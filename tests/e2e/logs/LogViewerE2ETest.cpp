// The log viewer against a real ubo-recorder on loopback, the operator's way: in Search, stop,
// press "Logviewer", choose a range, press Search and page through it; Go to Timeline and play
// from there; the viewer goes with a mode change and a disconnection.
#include "ClientTemplates.h"
#include "ClientWindow.h"
#include "EventLoopWait.h"
#include "LogTemplates.h"
#include "LogViewerSteps.h"
#include "SearchTemplates.h"
#include "app/CMainDialog.h"
#include "app/PlaybackRequest.h"
#include "controls/CReportListCtrl.h"
#include "controls/TopLevelWindows.h"
#include "logs/CDlgLogViewer.h"
#include "logs/EventText.h"
#include "logs/LogViewerCommands.h"
#include "search/CCalendar.h"
#include "search/CTimeSearchDlg.h"
#include "search/SearchView.h"
#include "ubo/recorder/RecorderProcess.h"

#include <QAbstractButton>
#include <QDateTimeEdit>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class LogViewerE2ETest : public ::testing::Test, protected ClientWindow {
protected:
    void SetUp() override {
        // Forty days of history: the month before today's always has some.
        ASSERT_TRUE(recorder.start({"--history-days", "40"})) << recorder.log();
        ASSERT_NO_FATAL_FAILURE(OpenWindow({{"Loopback", recorder.port()}}));

        handle = dvrOpen("127.0.0.1", recorder.port(), "ADMIN", "1234", nullptr, 5000);
        ASSERT_GE(handle, 0);
        ASSERT_EQ(dvrGetTimezone(handle, zone), DVR_OK);
        _sDVR_DTIME now{};
        ASSERT_EQ(dvrGetCurrentDTime(handle, &now), DVR_OK);
        recorderToday = FromDvrTime(now).date();

        ASSERT_NO_FATAL_FAILURE(ConnectFirstSlot());
        EnterSearchStopped();
    }

    // Search with camera 1 chosen and playback stopped: the search tools wait for that.
    void EnterSearchStopped() { ASSERT_TRUE(steps.EnterSearchStopped()); }

    void TearDown() override {
        if (handle >= 0)
            dvrClose(handle);
        CloseWindow();
    }

    CDlgLogViewer* Viewer() const { return steps.Viewer(); }
    QAbstractButton* ViewerButton(int id) const { return steps.ViewerButton(id); }
    CDlgLogViewer* OpenViewer() { return steps.OpenViewer(); }

    // Chooses the range in the viewer's pickers, presses Search and waits for the answer.
    void Search(const QDateTime& from, const QDateTime& to) {
        ASSERT_TRUE(steps.Search(from, to)) << "no end of search";
    }
    std::vector<QStringList> Rows() const { return steps.Rows(); }

    // The recorder's own log of a range, read through the library the simple way: a page that
    // fills up is cut before its last second, which is then asked for alone.
    std::vector<_sDVR_LOG_ENTRY> RecorderLog(const QDateTime& from, const QDateTime& to) {
        std::vector<_sDVR_LOG_ENTRY> all;
        const auto read = [&](const QDateTime& a, const QDateTime& b) {
            const _sDVR_DTIME start = ToDvrTime(a, zone), end = ToDvrTime(b, zone);
            _sDVR_LOG_BUFFER* page = nullptr;
            EXPECT_EQ(dvrGetLog(handle, &start, &end, 0x3F, 1, &page, 100), DVR_OK);
            std::vector<_sDVR_LOG_ENTRY> got;
            if (page)
                got.assign(page->entries, page->entries + page->count);
            dvrFreeMemory(page);
            return got;
        };
        for (QDateTime at = from; at <= to;) {
            std::vector<_sDVR_LOG_ENTRY> page = read(at, to);
            if (page.size() < 100) {
                all.insert(all.end(), page.begin(), page.end());
                break;
            }
            const QDateTime last = FromDvrTime(page.back().time);
            for (const auto& e : page)
                if (FromDvrTime(e.time) < last)
                    all.push_back(e);
            const std::vector<_sDVR_LOG_ENTRY> second = read(last, last);
            EXPECT_LT(second.size(), 100u);
            all.insert(all.end(), second.begin(), second.end());
            at = last.addSecs(1);
        }
        return all;
    }

    // What the operator should read in the row of an entry.
    static QStringList RowOf(int number, const _sDVR_LOG_ENTRY& e, int cameras) {
        const int camera = e.camera & 15;
        const QDateTime at = FromDvrTime(e.time);
        return {QString::number(number), camera < cameras ? QString::number(camera + 1) : QStringLiteral(" "),
                at.toString(QStringLiteral("dd-MM-yyyy hh:mm:ss")),
                EventText(e.kind, camera, e.code, e.subCode)};
    }

    ubo::recorder::RecorderProcess recorder;
    LogViewerSteps steps{dialog, state};
    int handle = -1;
    std::int32_t zone[2] = {0, 0};
    QDate recorderToday;
};

TEST_F(LogViewerE2ETest, ARangeOf250EntriesInPagesAndARangeOfNone) {
    // Yesterday's log, and in it a range of exactly 250 entries (no second cut in two).
    const QDate yesterday = recorderToday.addDays(-1);
    const auto day = RecorderLog(QDateTime(yesterday, QTime(0, 0)), QDateTime(yesterday, QTime(23, 59, 59)));
    const auto timeOf = [&](std::size_t i) { return FromDvrTime(day[i].time); };
    std::size_t first = 1;
    while (first + 250 < day.size() &&
           (timeOf(first - 1) == timeOf(first) || timeOf(first + 249) == timeOf(first + 250)))
        ++first;
    ASSERT_LT(first + 250, day.size());
    const QDateTime from = timeOf(first), to = timeOf(first + 249);
    const auto expected = RecorderLog(from, to);
    ASSERT_EQ(expected.size(), 250u);

    ASSERT_NE(OpenViewer(), nullptr);
    EXPECT_FALSE(Button(IDC_LOG_VIEWER)->isEnabled());
    EXPECT_FALSE(Button(IDC_BACKUP)->isEnabled());
    EXPECT_FALSE(Button(IDC_REFRESH)->isEnabled());
    Search(from, to);
    EXPECT_TRUE(Viewer()->StatusText().isEmpty()) << Viewer()->StatusText().toStdString();

    // Page by page with ">>": 100, 100 and 50 rows, numbered on, in the recorder's order.
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        const std::vector<QStringList> rows = Rows();
        ASSERT_EQ(rows.size(), page < 2 ? 100u : 50u);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const std::size_t i = page * 100 + r;
            EXPECT_EQ(rows[r], RowOf(static_cast<int>(i + 1), expected[i], 16)) << "row " << r;
            EXPECT_FALSE(rows[r][3].isEmpty()) << "every entry the recorder writes has its text";
        }
        EXPECT_EQ(ViewerButton(IDC_LOG_PREVIOUS_PAGE)->isEnabled(), page > 0);
        EXPECT_EQ(ViewerButton(IDC_LOG_NEXT_PAGE)->isEnabled(), page < 2);
        if (page < 2)
            ViewerButton(IDC_LOG_NEXT_PAGE)->click();
    }
    ViewerButton(IDC_LOG_PREVIOUS_PAGE)->click();
    ViewerButton(IDC_LOG_PREVIOUS_PAGE)->click();
    EXPECT_EQ(Rows().front().front(), QStringLiteral("1"));
    EXPECT_FALSE(ViewerButton(IDC_LOG_PREVIOUS_PAGE)->isEnabled());

    // Long before the recorder's history: nothing.
    const QDate before = recorderToday.addDays(-50);
    Search(QDateTime(before, QTime(10, 0)), QDateTime(before, QTime(11, 0)));
    EXPECT_TRUE(Rows().empty());
    EXPECT_FALSE(ViewerButton(IDC_LOG_NEXT_PAGE)->isEnabled());
    EXPECT_TRUE(Viewer()->StatusText().isEmpty());
    EXPECT_TRUE(shown.empty()) << shown.front().toStdString();
}

TEST_F(LogViewerE2ETest, GoToTimelineOnAnEntryOfAnotherMonthThenPlayFromThere) {
    // The last day of the month before the recorder's.
    const QDate day = QDate(recorderToday.year(), recorderToday.month(), 1).addDays(-1);
    const QDateTime from(day, QTime(10, 0)), to(day, QTime(10, 30));
    const auto expected = RecorderLog(from, to);
    ASSERT_GE(expected.size(), 6u);
    const QDateTime at = FromDvrTime(expected[5].time);

    ASSERT_NE(OpenViewer(), nullptr);
    Search(from, to);
    ASSERT_EQ(Rows().size(), expected.size());
    // The operator clicks the sixth row and presses Go to Timeline.
    CReportListCtrl* list = Viewer()->List();
    QTreeWidgetItem* row = list->topLevelItem(5);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
    ASSERT_TRUE(row->isSelected());
    ViewerButton(IDC_LOG_GO_TO_TIMELINE)->click();

    CCalendar* calendar = dialog->Search()->Calendar();
    CTimeSearchDlg* bar = dialog->Search()->Bar();
    auto* picker = qobject_cast<QDateTimeEdit*>(dialog->Control(IDC_SEARCH_TIME));
    ASSERT_TRUE(WaitFor([&] { return calendar->SearchDate() == day; }))
        << calendar->SearchDate().toString().toStdString();
    EXPECT_EQ(bar->CursorMinute(), at.time().hour() * 60 + at.time().minute());
    EXPECT_EQ(picker->dateTime(), at);
    // The new month's recorded days and the day's recordings come from the recorder.
    ASSERT_TRUE(WaitFor([&] { return bar->isEnabled() && bar->HasMarks() && calendar->isEnabled(); }));
    EXPECT_FALSE(calendar->Model().RecordedDaysShown().empty());

    // Closing the viewer gives the search tools back.
    ViewerButton(IDOK)->click();
    ASSERT_TRUE(WaitFor([&] { return Viewer() == nullptr; }));
    EXPECT_EQ(FindTopLevelWindow(QStringLiteral("Log Viewer")), nullptr);
    for (int id : {IDC_LOG_VIEWER, IDC_BACKUP, IDC_REFRESH})
        EXPECT_TRUE(Button(id)->isEnabled()) << id;

    // Camera 1, still chosen, records round the clock: playing it starts at the entry's moment.
    ASSERT_EQ(bar->GetSelectedChannelMask(), 1u);
    ASSERT_TRUE(WaitFor([&] { return Button(IDC_PLAY_RIGHT)->isEnabled(); }));
    // At 64X the frames' minutes move on every second or so.
    qobject_cast<QSlider*>(dialog->Control(IDC_SPEED))->setValue(kSpeedPositionMax);
    Button(IDC_PLAY_RIGHT)->click();
    EXPECT_EQ(FromDvrTime(dialog->PlayRequest().from), at);
    ASSERT_TRUE(WaitFor([&] { return state.searchPlaying.load() == 1; }));
    EXPECT_TRUE(WaitFor([&] { return picker->dateTime() > at; })) << "the picker follows the played frames";
    EXPECT_EQ(picker->date(), day);
    Button(IDC_PLAY_STOP)->click();
    EXPECT_TRUE(shown.empty()) << shown.front().toStdString();
}

TEST_F(LogViewerE2ETest, TheViewerGoesWithAModeChangeAndWithADisconnection) {
    ASSERT_NE(OpenViewer(), nullptr);
    // A second press opens no second viewer.
    CDlgLogViewer* viewer = Viewer();
    dialog->OnCommand(IDC_LOG_VIEWER);
    EXPECT_EQ(Viewer(), viewer);

    Button(IDC_LIVE_MODE)->click();
    ASSERT_EQ(state.Mode(), ViewMode::Live);
    ASSERT_TRUE(WaitFor([&] { return Viewer() == nullptr; }));
    EXPECT_FALSE(Button(IDC_LOG_VIEWER)->isEnabled()) << "Live has no log viewer";

    ASSERT_TRUE(WaitFor([&] { return Button(IDC_SEARCH_MODE)->isEnabled(); }));
    EnterSearchStopped();
    ASSERT_NE(OpenViewer(), nullptr);
    dialog->DisconnectSlot(0);
    ASSERT_TRUE(WaitFor([&] { return Viewer() == nullptr; }));
    EXPECT_EQ(FindTopLevelWindow(QStringLiteral("Log Viewer")), nullptr);
}

} // namespace
