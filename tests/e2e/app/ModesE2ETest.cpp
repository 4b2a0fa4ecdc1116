// The main window's modes against a real ubo-recorder on loopback: Live after the login, Search
// with the recorder's clock and a played recording forwards and backwards, back to Live, then
// Full Screen and Escape.
#include "ClientTemplates.h"
#include "EventLoopWait.h"
#include "FakeCredentialStore.h"
#include "SearchTemplates.h"
#include "ServerListSeed.h"
#include "app/CMainDialog.h"
#include "app/FixedText.h"
#include "app/MessagePosting.h"
#include "app/PlaybackRequest.h"
#include "app/ProgramFolder.h"
#include "connection/CDialogConnectionControl.h"
#include "connection/CServerList.h"
#include "connection/CTreeCtrlEx.h"
#include "connection/ConnectionMenus.h"
#include "controls/CMessageBox.h"
#include "display/CDirectXDisplay.h"
#include "search/CCalendar.h"
#include "search/CTimeSearchDlg.h"
#include "search/SearchView.h"
#include "ubo/recorder/RecorderProcess.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QSlider>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <set>

namespace {

class ModesE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(recorder.start()) << recorder.log();
        StartWindow({{"Loopback", recorder.port()}});
    }

    // The client's window with these recorders (name, port on loopback) in its server list.
    void StartWindow(const std::vector<std::pair<const char*, int>>& recorders) {
        ASSERT_TRUE(folder.isValid());
        ProgramFolder::SetForTests(folder.path());
        std::vector<SeedRecorder> seeds;
        for (const auto& [name, port] : recorders)
            seeds.push_back({name, port});
        ASSERT_TRUE(SeedServerList(seeds, keyring));
        CMessageBox::SetResponderForTests([this](const QString& text, const QString&) {
            shown.push_back(text);
            return QMessageBox::Ok;
        });
        dialog = std::make_unique<CMainDialog>(state, &keyring);
        ASSERT_TRUE(dialog->OnInitDialog());
        dialog->show();
    }

    void TearDown() override {
        dialog.reset();
        CMessageBox::SetResponderForTests({});
        ProgramFolder::SetForTests(QString());
    }

    QAbstractButton* Button(int id) const { return qobject_cast<QAbstractButton*>(dialog->Control(id)); }

    // What the operator sees of a search division: its part of the display's picture.
    QImage SearchDivision(int division) const {
        const WinRect area = dialog->DirectXDisplay()->VideoArea();
        const WinRect r = state.searchDivisions[division].rect.Load();
        return dialog->DirectXDisplay()->Composition().copy(r.left - area.left, r.top - area.top, r.Width(),
                                                            r.Height());
    }
    // Whether two pictures differ in a good share of their pixels (a new picture, not noise).
    static bool Differs(const QImage& a, const QImage& b) {
        if (a.size() != b.size() || a.isNull())
            return !a.isNull();
        int changed = 0;
        for (int y = 0; y < a.height(); y += 4)
            for (int x = 0; x < a.width(); x += 4)
                changed += a.pixel(x, y) != b.pixel(x, y);
        return changed > (a.width() / 4) * (a.height() / 4) / 4;
    }

    ubo::recorder::RecorderProcess recorder;
    QTemporaryDir folder;
    SharedState state;
    FakeCredentialStore keyring;
    std::unique_ptr<CMainDialog> dialog;
    std::vector<QString> shown;
};

TEST_F(ModesE2ETest, LiveSearchPlaybackBothWaysAndFullScreen) {
    dialog->ConnectSlot(0);
    const RecorderEntry* entry = state.recorders[0].load();
    ASSERT_TRUE(WaitFor([&] { return entry->connected == 1 && state.Mode() == ViewMode::Live; }))
        << (shown.empty() ? std::string() : shown[0].toStdString());
    // The first live picture applies the account's rights.
    ASSERT_TRUE(WaitFor([&] { return Button(IDC_SEARCH_MODE)->isEnabled(); }));

    const QDateTime before = QDateTime::currentDateTime();
    dialog->OnCommand(IDC_SEARCH_MODE);
    ASSERT_EQ(state.Mode(), ViewMode::Search);
    auto* picker = qobject_cast<QDateTimeEdit*>(dialog->Control(IDC_SEARCH_TIME));
    // The recorder runs on this machine's clock; its connection thread reads it while the window
    // goes on.
    ASSERT_TRUE(WaitFor([&] { return std::llabs(picker->dateTime().secsTo(before)) <= 120; }))
        << picker->dateTime().toString().toStdString();

    // The day's recordings are in the bar; cameras 1 and 3 are chosen there.
    CTimeSearchDlg* bar = dialog->Search()->Bar();
    ASSERT_TRUE(WaitFor([&] { return bar->isEnabled(); })) << "the day map did not arrive";
    EXPECT_FALSE(Button(IDC_PLAY_RIGHT)->isEnabled()) << "nothing can play before a camera is chosen";
    qobject_cast<QAbstractButton*>(bar->Control(IDC_TIMEBAR_ROW1))->click();
    qobject_cast<QAbstractButton*>(bar->Control(IDC_TIMEBAR_ROW3))->click();
    ASSERT_TRUE(WaitFor([&] { return Button(IDC_PLAY_RIGHT)->isEnabled(); }));
    EXPECT_EQ(bar->GetSelectedChannelMask(), 0x5u);

    // A quarter hour both recorded, with an hour of camera 1's round-the-clock recording before it:
    // played forwards, then backwards, from its eighth minute.
    const int nowQuarter = (picker->time().hour() * 60 + picker->time().minute()) / 15;
    int both = -1;
    for (int q = nowQuarter - 2; q >= 4 && both < 0; --q)
        if (bar->Model().IsQuarterMarked(0, q) && bar->Model().IsQuarterMarked(2, q))
            both = q;
    if (both < 0)
        GTEST_SKIP() << "cameras 1 and 3 recorded no quarter hour together today";
    picker->setDateTime(QDateTime(picker->date(), QTime(both / 4, (both % 4) * 15 + 7)));
    const QDateTime chosen = picker->dateTime();
    // At 64X the frames' minutes move on every second or so, forwards or backwards.
    qobject_cast<QSlider*>(dialog->Control(IDC_SPEED))->setValue(kSpeedPositionMax);
    for (int button : {int(IDC_PLAY_RIGHT), int(IDC_PLAY_LEFT)}) {
        SCOPED_TRACE(button);
        picker->setDateTime(chosen);
        dialog->OnCommand(button);
        EXPECT_EQ(dialog->PlayRequest().direction, button == IDC_PLAY_RIGHT ? kPlayForward : kPlayReverse);
        ASSERT_TRUE(WaitFor([&] { return Button(IDC_PLAY_STOP)->isEnabled(); })) << "WM_SEARCH_PLAY_STARTED";
        ASSERT_TRUE(WaitFor([&] { return state.searchPlaying.load() == 1; }));
        // Camera 1's recording shows in the first search division, and the picker follows the
        // frames' times from the chosen minute on.
        const QImage before[3] = {SearchDivision(0), SearchDivision(1), SearchDivision(2)};
        EXPECT_TRUE(WaitFor([&] { return Differs(SearchDivision(0), before[0]); }))
            << "no picture in division 1";
        EXPECT_TRUE(WaitFor([&] { return Differs(SearchDivision(2), before[2]); }))
            << "no picture in division 3";
        EXPECT_FALSE(Differs(SearchDivision(1), before[1])) << "camera 2 was not chosen";
        const bool forward = button == IDC_PLAY_RIGHT;
        EXPECT_TRUE(WaitFor([&] {
            return forward ? picker->dateTime() > chosen.addSecs(60)
                           : picker->dateTime() < chosen.addSecs(-60);
        })) << "the picker did not follow the frames: "
            << picker->dateTime().toString().toStdString();
        EXPECT_LE(std::llabs(picker->dateTime().secsTo(chosen)), 60 * 60);
        // A running playback holds the mode.
        dialog->OnCommand(IDC_LIVE_MODE);
        EXPECT_EQ(state.Mode(), ViewMode::Search);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), QStringLiteral("Please stop playback first."));
        // So does making a recorder active from the connection panel's menu.
        shown.clear();
        dialog->OnCommand(ID_CONNECTION_SEARCH_ACTIVE);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown.back(), QStringLiteral("Please stop playback first."));
        dialog->OnCommand(IDC_PLAY_STOP);
        EXPECT_EQ(state.searchPlaying.load(), 0);
    }

    dialog->OnCommand(IDC_LIVE_MODE);
    ASSERT_EQ(state.Mode(), ViewMode::Live);
    ASSERT_TRUE(WaitFor([&] { return Button(IDC_SEARCH_MODE)->isEnabled(); })) << "live pictures again";

    dialog->OnCommand(IDC_FULLSCREEN);
    ASSERT_EQ(state.Mode(), ViewMode::FullScreen);
    PostToWindow(dialog.get(), WM_CHILD_ESCAPE);
    ASSERT_TRUE(WaitFor([&] { return state.Mode() == ViewMode::Live; }));
}

// A recorder connected while another is shown live carries its camera titles and its
// "Server:" label from its first pictures on, and a title changed at the recorder follows.
TEST_F(ModesE2ETest, ASecondRecorderConnectedInLiveShowsItsTitles) {
    ubo::recorder::RecorderProcess second;
    ASSERT_TRUE(second.start({"--model", "2", "--camera.1.title", "Dock"})) << second.log();
    dialog.reset();
    StartWindow({{"Loopback", recorder.port()}, {"Harbour", second.port()}});

    dialog->ConnectSlot(0);
    ASSERT_TRUE(WaitFor([&] { return state.recorders[0].load()->connected == 1; }));
    ASSERT_EQ(state.Mode(), ViewMode::Live);
    dialog->ConnectSlot(1);
    ASSERT_TRUE(WaitFor([&] { return state.recorders[1].load()->connected == 1; }))
        << (shown.empty() ? std::string() : shown[0].toStdString());
    const int camera1 = 1 * 16 + 0;
    EXPECT_EQ(state.channelLabels.Live(camera1).title, QStringLiteral("Dock"));
    EXPECT_EQ(state.channelLabels.Live(camera1).label, QStringLiteral("Server:Harbour"));

    ASSERT_EQ(second.control("title 1 Quay").rfind("ok", 0), 0u);
    EXPECT_TRUE(WaitFor([&] { return state.channelLabels.Live(camera1).title == QStringLiteral("Quay"); }))
        << state.channelLabels.Live(camera1).title.toStdString();
}

// A recorder that stops answering (its process frozen) holds up its own connection thread only:
// the window's commands return at once and act on the answers when they come.
TEST_F(ModesE2ETest, AFrozenRecorderNeverHoldsUpTheWindow) {
    struct Thaw {
        pid_t pid;
        ~Thaw() { ::kill(pid, SIGCONT); }
    } thaw{recorder.pid()};
    dialog->ConnectSlot(0);
    RecorderEntry* entry = state.recorders[0].load();
    ASSERT_TRUE(WaitFor([&] { return entry->connected == 1 && Button(IDC_SEARCH_MODE)->isEnabled(); }));
    auto* picker = qobject_cast<QDateTimeEdit*>(dialog->Control(IDC_SEARCH_TIME));
    const QDateTime unset = picker->dateTime();

    ASSERT_EQ(::kill(recorder.pid(), SIGSTOP), 0);
    dialog->OnCommand(IDC_SEARCH_MODE);
    EXPECT_EQ(state.Mode(), ViewMode::Search);
    QCoreApplication::processEvents();
    EXPECT_EQ(picker->dateTime(), unset) << "the frozen recorder cannot have told its time";
    ASSERT_EQ(::kill(recorder.pid(), SIGCONT), 0);
    ASSERT_TRUE(WaitFor([&] { return picker->dateTime() != unset; })) << "the answer comes once it thaws";
    EXPECT_EQ(state.Mode(), ViewMode::Search);

    ASSERT_EQ(::kill(recorder.pid(), SIGSTOP), 0);
    dialog->DisconnectSlot(0);
    EXPECT_EQ(entry->connected, 0) << "the window took the disconnection without waiting";
    ASSERT_EQ(::kill(recorder.pid(), SIGCONT), 0);
    EXPECT_TRUE(WaitFor([&] { return state.Mode() == ViewMode::Idle && state.connectedCount.load() == 0; }));
}

// The calendar's bold days are the shown month's days on which the recorder holds recordings, and
// the bar's marks the quarter hours each camera recorded on the search day, as the recorder's log
// tells a client of its own.
TEST_F(ModesE2ETest, TheCalendarAndTheBarShowTheRecordersHistory) {
    dialog->ConnectSlot(0);
    ASSERT_TRUE(WaitFor([&] { return Button(IDC_SEARCH_MODE)->isEnabled(); }));
    dialog->OnCommand(IDC_SEARCH_MODE);
    CCalendar* calendar = dialog->Search()->Calendar();
    CTimeSearchDlg* bar = dialog->Search()->Bar();
    // Both answers are in: the month's recorded days and the day's marks.
    ASSERT_TRUE(WaitFor([&] {
        return bar->isEnabled() && calendar->isEnabled() && bar->HasMarks() &&
               !calendar->Model().RecordedDaysShown().empty();
    }));

    const int h = dvrOpen("127.0.0.1", recorder.port(), "ADMIN", "1234", nullptr, 5000);
    ASSERT_GE(h, 0);
    std::int32_t zone[2] = {0, 0};
    ASSERT_EQ(dvrGetTimezone(h, zone), DVR_OK);
    const auto entriesOf = [&](const QDate& day) {
        std::vector<_sDVR_LOG_ENTRY> all;
        _sDVR_DTIME from = ToDvrTime(QDateTime(day, QTime(0, 0)), zone);
        const _sDVR_DTIME to = ToDvrTime(QDateTime(day, QTime(23, 59, 59)), zone);
        for (int page = 0; page < 100; ++page) {
            _sDVR_LOG_BUFFER* buffer = nullptr;
            if (dvrGetLog(h, &from, &to, 16, 1, &buffer, 100) != DVR_OK || !buffer)
                break;
            all.insert(all.end(), buffer->entries, buffer->entries + buffer->count);
            const bool more = buffer->count == 100;
            if (more)
                from = buffer->entries[99].time;
            dvrFreeMemory(buffer);
            if (!more)
                break;
        }
        return all;
    };

    const QDate first(calendar->DisplayedYear(), calendar->DisplayedMonth(), 1);
    std::vector<int> recorded;
    for (QDate day = first; day.month() == first.month(); day = day.addDays(1))
        if (!entriesOf(day).empty())
            recorded.push_back(day.day());
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(calendar->Model().RecordedDaysShown(), recorded);

    const QDate searchDay = calendar->SearchDate();
    std::set<std::pair<int, int>> marked; // camera, quarter hour
    for (const auto& e : entriesOf(searchDay))
        if (QDate(e.time.year, e.time.month, e.time.day) == searchDay)
            marked.insert({e.camera & 15, e.time.hour * 4 + e.time.minute / 15});
    ASSERT_FALSE(marked.empty());
    for (int camera = 0; camera < 16; ++camera)
        for (int quarter = 0; quarter < 96; ++quarter)
            EXPECT_EQ(bar->Model().IsQuarterMarked(camera, quarter), marked.count({camera, quarter}) == 1)
                << "camera " << camera + 1 << ", quarter hour " << quarter;
    dvrClose(h);

    // Skip to the end moves the cursor to the day's last recorded quarter hour.
    int last = -1;
    for (const auto& [camera, quarter] : marked)
        last = std::max(last, quarter);
    dialog->OnCommand(IDC_PLAY_RIGHT2);
    EXPECT_EQ(bar->CursorMinute() / 15, last);
}

// A recorder none of whose cameras is shown still confirms it answers with its pictures: back in
// Live after Search the mode buttons come back.
TEST_F(ModesE2ETest, RightsComeBackInLiveWithNoCameraShown) {
    dialog->ConnectSlot(0);
    ASSERT_TRUE(WaitFor([&] { return Button(IDC_SEARCH_MODE)->isEnabled(); }));
    // The Server List's "Disable all" for the recorder selected there.
    dialog->ConnectionPanel()->Tree()->setCurrentItem(dialog->ConnectionPanel()->ItemOfSlot(0));
    dialog->OnCommand(ID_CONNECTION_DISABLE_ALL);
    for (int d = 0; d < 16; ++d)
        ASSERT_EQ(state.divisions[d].assigned.load(), 0) << d;
    dialog->OnCommand(IDC_SEARCH_MODE);
    ASSERT_TRUE(WaitFor([&] { return dialog->Search()->Bar()->isEnabled(); }));
    dialog->OnCommand(IDC_LIVE_MODE);
    ASSERT_EQ(state.Mode(), ViewMode::Live);
    EXPECT_TRUE(WaitFor([&] { return Button(IDC_SEARCH_MODE)->isEnabled(); }));
}

// A search played to the end of the recordings stops there; the recorder stays connected.
TEST_F(ModesE2ETest, PlayingToTheEndOfTheRecordingsStopsAndStaysConnected) {
    dialog->ConnectSlot(0);
    ASSERT_TRUE(WaitFor([&] { return Button(IDC_SEARCH_MODE)->isEnabled(); }));
    dialog->OnCommand(IDC_SEARCH_MODE);
    CTimeSearchDlg* bar = dialog->Search()->Bar();
    ASSERT_TRUE(WaitFor([&] { return bar->isEnabled(); }));
    qobject_cast<QAbstractButton*>(bar->Control(IDC_TIMEBAR_ROW1))->click();
    auto* picker = qobject_cast<QDateTimeEdit*>(dialog->Control(IDC_SEARCH_TIME));
    const QDateTime now = QDateTime::currentDateTime();
    if (now.time() < QTime(0, 3))
        GTEST_SKIP() << "too close to midnight for two minutes of today's recordings";
    picker->setDateTime(now.addSecs(-120));
    qobject_cast<QSlider*>(dialog->Control(IDC_SPEED))->setValue(kSpeedPositionMax);
    dialog->OnCommand(IDC_PLAY_RIGHT);
    ASSERT_TRUE(WaitFor([&] { return state.searchPlaying.load() == 1; }));
    // Two minutes at 64X end within seconds; the playback stops with them.
    ASSERT_TRUE(WaitFor([&] { return state.searchPlaying.load() == 0; }));
    EXPECT_EQ(state.recorders[0].load()->connected, 1);
    dialog->OnCommand(IDC_PLAY_STOP);
    dialog->OnCommand(IDC_LIVE_MODE);
    ASSERT_EQ(state.Mode(), ViewMode::Live);
    EXPECT_TRUE(WaitFor([&] { return Button(IDC_SEARCH_MODE)->isEnabled(); })) << "live pictures again";
    EXPECT_EQ(state.recorders[0].load()->connected, 1);
    EXPECT_TRUE(shown.empty()) << shown.front().toStdString();
}

} // namespace
