/*
 * Drives a real main window through its live, search, setup and full-screen modes and checks
 * buttons, menus, texts and shared state after each step. The fixture seeds one recorder entry,
 * marks it connected by hand and plays the recorder's part: it answers the clock query and posts
 * the messages a connection thread would post. Message boxes are answered at once and kept in a
 * list, where the tests read the refusals. What is posted takes effect only when the event loop
 * runs, so a post or click is followed by Settle or WaitFor before its result is checked. Window
 * and tests share one SharedState, and the tests set some of its fields directly to stage a
 * situation.
 */
#include "ClientTemplates.h"
#include "FakeCredentialStore.h"
#include "SearchTemplates.h"
#include "ServerListSeed.h"
#include "app/CMainDialog.h"
#include "app/CMainMenuBar.h"
#include "app/CMainStatusBar.h"
#include "app/FixedText.h"
#include "app/MessagePosting.h"
#include "app/ModeRules.h"
#include "app/PlaybackRequest.h"
#include "app/ProgramFolder.h"
#include "connection/CConnectionManager.h"
#include "connection/CServerList.h"
#include "connection/ConnectionMenus.h"
#include "controls/CMessageBox.h"
#include "search/CTimeSearchDlg.h"
#include "search/DayLog.h"
#include "search/SearchView.h"
#include "setup/CSetupRecord.h"
#include "setup/SetupReadReply.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// One message box the window raised, kept so that a test can compare its words and its caption.
struct Asked {
    QString text;
    QString caption;
};

// A started main window with one recorder entry that pretends to be connected: there is no
// connection thread, so whatever the window posts to it is dropped, and the recorder's clock is
// the test's.
class ModesTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body but still run TearDown, so TearDown has
    // to cope with a dialog that was never built.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ProgramFolder::SetForTests(folder.path());
        ASSERT_TRUE(SeedServerList({{"North Gate", 6100}}, keyring));
        // Installed before the window exists, so a box raised during its start is answered as
        // well. The immediate Ok keeps a box from blocking the test while it waits for a click.
        CMessageBox::SetResponderForTests([this](const QString& text, const QString& caption) {
            asked.push_back({text, caption});
            return QMessageBox::Ok;
        });
        dialog = std::make_unique<CMainDialog>(state, &keyring);
        ASSERT_TRUE(dialog->OnInitDialog());
        // The recorder's clock carries its zone pair.
        dialog->SetRecorderClockForTests([this](int, _sDVR_DTIME* now) {
            // The play test expects the 9 of this pair again as zoneA in the play request.
            const std::int32_t zone[2] = {9, 0};
            *now = ToDvrTime(recorderNow, zone);
            // The time is filled in whatever the result is, so a failing clock differs from a
            // working one by its return code alone.
            return clockResult;
        });
        dialog->show();
        Settle();
    }

    // The window goes first, while its responder still works. The responder captures this fixture,
    // so it must be removed before the fixture dies, or a box raised in a later test would call
    // into a destroyed object.
    void TearDown() override {
        state.activeRecorder = nullptr;
        dialog.reset();
        CMessageBox::SetResponderForTests({});
        ProgramFolder::SetForTests(QString());
    }

    // The recorder logs in with a group and user name and becomes the active one; its first live
    // picture applies its rights.
    RecorderEntry* ConnectFake(int group, const char* user = "ADMIN", int cameras = 4) {
        // Slot 0 holds the entry that SetUp seeded. Its fields are filled in before MakeActive, so
        // the window sees a complete login when it switches.
        RecorderEntry* entry = state.recorders[0].load();
        entry->accountGroup = group;
        SetField(entry->userName, QString::fromLatin1(user));
        entry->connected = 1;
        entry->cameraCount = cameras;
        entry->sdkHandle = 7;
        state.connectedCount = 1;
        state.selectedRecorder = entry;
        dialog->MakeActive(entry);
        // This follows MakeActive because the mode change leaves the Search button disabled; the
        // account's rights then enable what the group may use.
        dialog->ApplyActiveAccountGroup();
        Settle();
        return entry;
    }

    // The cast gives null for a control that is not a button, and the callers use the result
    // unchecked, so pass button ids only.
    QAbstractButton* Button(int id) const { return qobject_cast<QAbstractButton*>(dialog->Control(id)); }
    // Qt ignores a mouse click on a disabled button, so this does nothing then; the play test
    // relies on that when no camera is chosen.
    void Click(int id) {
        QTest::mouseClick(Button(id), Qt::LeftButton);
        Settle();
    }
    // Handling one message can post another, so three passes let short chains run out. It does not
    // wait for time to pass; use WaitFor for that.
    void Settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    bool Latched(int id) const { return Button(id)->isChecked(); }
    // The time bar's buttons are looked up on the bar itself, not through the dialog's own
    // Control.
    QAbstractButton* BarButton(int id) const {
        return qobject_cast<QAbstractButton*>(dialog->Search()->Bar()->Control(id));
    }
    // The recorder's answer to the day load (no connection thread here): these cameras recorded
    // in this quarter hour.
    void DeliverDayMap(std::initializer_list<int> cameras, int quarterHour) {
        // One byte for each camera and quarter hour, 96 quarter hours to a day, all starting at
        // zero. Quarter hour 40 is 40 * 15 = 600 minutes, that is 10:00; for camera 1 it lands at
        // index 1 * 96 + 40 = 136. Cameras count from 0 here.
        DayMapBytes map{};
        for (int camera : cameras)
            map[static_cast<std::size_t>(camera * 96 + quarterHour)] = 1;
        PostToWindow(dialog.get(), WM_DAY_MAP_READY, 0, 0, MakePayload<DayMapBytes>(map));
        Settle();
    }
    // Runs the event loop until the condition holds; false after a generous guard.
    template <class Pred> bool WaitFor(Pred pred) {
        // The guard is 10 seconds, and each pass is limited to 20 ms so that the condition is
        // looked at often.
        QElapsedTimer t;
        t.start();
        while (!pred() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Asked once more after the loop, so a condition that came true in the very last pass
        // still counts.
        return pred();
    }

    QTemporaryDir folder;
    SharedState state;
    FakeCredentialStore keyring;
    // Declared after state and keyring, from which it is built. Members are destroyed in reverse
    // order, so the window could not outlive them even if TearDown did not reset it.
    std::unique_ptr<CMainDialog> dialog;
    // In the order the boxes appeared. Nothing empties it during a test, so a test that counts
    // boxes more than once clears it first.
    std::vector<Asked> asked;
    QDateTime recorderNow{QDate(2026, 3, 14), QTime(10, 20, 30)};
    // Set it before pressing Search, because the clock is asked while Search opens.
    int clockResult = DVR_OK;
};

TEST_F(ModesTest, LiveSearchAndBackLatchTheirButtonsAndRebuildTheMenu) {
    ConnectFake(1);
    EXPECT_EQ(state.Mode(), ViewMode::Live);
    EXPECT_TRUE(Latched(IDC_LIVE_MODE));
    EXPECT_EQ(dialog->MenuBar()->Title(), QStringLiteral("Ubo 31004 - Live Mode"));
    EXPECT_EQ(dialog->StatusBar()->PaneText(1),
              QStringLiteral("Click Live Backup button to start AVI recording."));
    EXPECT_TRUE(dialog->MenuBar()->IsCommandEnabled(ID_VIEW_DIVISION4));
    EXPECT_TRUE(dialog->MenuBar()->IsCommandEnabled(ID_TOOLS_SEARCH_MODE));

    Click(IDC_SEARCH_MODE);
    ASSERT_EQ(state.Mode(), ViewMode::Search);
    EXPECT_TRUE(Latched(IDC_SEARCH_MODE));
    EXPECT_FALSE(Latched(IDC_LIVE_MODE));
    EXPECT_EQ(dialog->MenuBar()->Title(), QStringLiteral("Ubo 31004 - Search Mode"));
    // No picture comes before playback, so the rights apply at once; divisions are greyed.
    EXPECT_TRUE(dialog->MenuBar()->IsCommandEnabled(ID_TOOLS_LIVE_MODE));
    EXPECT_FALSE(dialog->MenuBar()->IsCommandEnabled(ID_VIEW_FULLSCREEN));
    EXPECT_TRUE(Button(IDC_LIVE_MODE)->isEnabled());
    EXPECT_FALSE(Button(IDC_BACKUP)->isEnabled());
    auto* picker = qobject_cast<QDateTimeEdit*>(dialog->Control(IDC_SEARCH_TIME));
    // Search starts the picker at the recorder's clock, not the computer's, so the fixed
    // recorderNow can be compared to the second.
    EXPECT_EQ(picker->dateTime(), recorderNow);
    EXPECT_EQ(dialog->SpeedText(), QStringLiteral("1X"));
    auto* speed = qobject_cast<QSlider*>(dialog->Control(IDC_SPEED));
    speed->setValue(speed->maximum());
    EXPECT_EQ(dialog->SpeedText(), QStringLiteral("64X"));
    EXPECT_EQ(state.searchDivisionCount.load(), 4);

    // Pressing Search again changes nothing.
    Click(IDC_SEARCH_MODE);
    EXPECT_EQ(state.Mode(), ViewMode::Search);
    EXPECT_TRUE(Latched(IDC_SEARCH_MODE));

    Click(IDC_LIVE_MODE);
    EXPECT_EQ(state.Mode(), ViewMode::Live);
    // A switch records the mode it left, which shows that the second press of Search did not
    // disturb the chain.
    EXPECT_EQ(state.PreviousMode(), ViewMode::Search);
    EXPECT_TRUE(Latched(IDC_LIVE_MODE));
    EXPECT_FALSE(Latched(IDC_SEARCH_MODE));
    EXPECT_TRUE(asked.empty());
}

// Each row is one login and what it may use. Button and menu rights are separate: in group 1 a
// user other than ADMIN has the Setup button disabled while the Setup menu entry stays enabled.
TEST_F(ModesTest, AccountGroupsSetTheModeButtonsAndMenuEntries) {
    struct Case {
        int group;
        const char* user;
        bool searchButton, setupButton;
        bool menuEntries, searchMenu, setupMenu;
    } cases[] = {
        {1, "ADMIN", true, true, true, true, true},
        {1, "operator", true, false, true, true, true},
        {2, "ADMIN", true, false, true, true, false},
        {3, "ADMIN", false, false, true, false, false},
        // Unknown groups leave the buttons as the mode change left them: disabled.
        {7, "ADMIN", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "group " << c.group << " " << c.user);
        // Going back through Idle gives each row a fresh mode change. Without it a row could show
        // buttons left by the row before, and the unknown group, which sets none itself, would
        // prove nothing.
        dialog->MakeActive(nullptr);
        dialog->SwitchMode(ViewMode::Idle);
        ConnectFake(c.group, c.user);
        EXPECT_EQ(Button(IDC_SEARCH_MODE)->isEnabled(), c.searchButton);
        EXPECT_EQ(Button(IDC_SETUP)->isEnabled(), c.setupButton);
        EXPECT_TRUE(Button(IDC_LIVE_MODE)->isEnabled());
        // Present and enabled are different things: group 3 has both entries but greyed, while
        // group 7 has neither, and a missing entry counts as not enabled.
        EXPECT_EQ(dialog->MenuBar()->HasCommand(ID_TOOLS_SEARCH_MODE), c.menuEntries);
        EXPECT_EQ(dialog->MenuBar()->HasCommand(ID_TOOLS_SETUP_MODE), c.menuEntries);
        EXPECT_EQ(dialog->MenuBar()->IsCommandEnabled(ID_TOOLS_SEARCH_MODE), c.searchMenu);
        EXPECT_EQ(dialog->MenuBar()->IsCommandEnabled(ID_TOOLS_SETUP_MODE), c.setupMenu);
    }
}

// The toolbar's groups carry their controls: what the operator can press in each mode is read off
// the controls themselves, not off the frames around them.
TEST_F(ModesTest, EachModeEnablesTheControlsItCanUse) {
    // The values index Row::enabled, so their order must stay the order of the table's columns.
    // Paused is Search after Stop was pressed, not a view mode of its own.
    enum Column { Idle, Live, Search, Paused };
    const struct Row {
        int id;
        bool enabled[4];
    } rows[] = {
        {IDC_LIVE_MODE, {false, true, true, true}},
        {IDC_SEARCH_MODE, {false, true, true, true}},
        {IDC_SETUP, {true, true, true, true}},
        {IDC_EXIT, {true, true, true, true}},
        {IDC_LIVE_SAVING, {false, true, true, true}},
        {IDC_DIVISION4, {false, true, true, true}},
        {IDC_DIVISION9, {false, true, false, false}},
        {IDC_DIVISION16, {false, true, false, false}},
        {IDC_FULLSCREEN, {false, true, false, false}},
        {IDC_PLAY_LEFT2, {false, false, true, true}},
        {IDC_PLAY_LEFT, {false, false, true, true}},
        {IDC_PLAY_STOP, {false, false, true, true}},
        {IDC_PLAY_RIGHT, {false, false, true, true}},
        {IDC_PLAY_RIGHT2, {false, false, true, true}},
        {IDC_SPEED, {false, false, true, true}},
        {IDC_SEARCH_TIME, {false, false, true, true}},
        {IDC_BACKUP, {false, false, false, true}},
        {IDC_LOG_VIEWER, {false, false, false, true}},
        {IDC_PRINT_SCREEN, {false, false, false, false}},
        {IDC_REFRESH, {false, false, true, true}},
    };
    // Uses EXPECT, so one run lists every control that is wrong in a mode, with its id, instead of
    // stopping at the first.
    const auto check = [&](Column column, const char* name) {
        for (const Row& row : rows)
            EXPECT_EQ(dialog->Control(row.id)->isEnabled(), row.enabled[column])
                << name << ": control " << row.id;
    };
    // Must come before ConnectFake, since only the unconnected window is in Idle.
    check(Idle, "Idle");
    ConnectFake(1);
    ASSERT_EQ(state.Mode(), ViewMode::Live);
    check(Live, "Live");
    Click(IDC_SEARCH_MODE);
    ASSERT_EQ(state.Mode(), ViewMode::Search);
    // The recorder's day map arrives and the operator chooses the cameras to play.
    EXPECT_FALSE(Button(IDC_PLAY_RIGHT)->isEnabled()) << "until the recorder answers";
    // The play buttons need two things in turn: a day map, then at least one chosen camera. The
    // All button of the bar supplies the second.
    DeliverDayMap({0, 1}, 40);
    QTest::mouseClick(BarButton(IDC_TIMEBAR_ALL), Qt::LeftButton);
    Settle();
    check(Search, "Search");
    // Nothing is playing here; Stop alone brings the paused state, in which Backup and the log
    // viewer become available.
    Click(IDC_PLAY_STOP);
    check(Paused, "Search, stopped");
    Click(IDC_LIVE_MODE);
    ASSERT_EQ(state.Mode(), ViewMode::Live);
    // No live picture arrives in this test to apply the rights after the return to Live, so they
    // are applied by hand.
    dialog->ApplyActiveAccountGroup();
    check(Live, "Live again");
}

// The Active entries of the connection panel's menus are the main window's commands: in Search a
// running playback refuses them like a mode change.
TEST_F(ModesTest, ActiveDuringSearchPlaybackIsRefused) {
    ConnectFake(1);
    Click(IDC_SEARCH_MODE);
    ASSERT_EQ(state.Mode(), ViewMode::Search);
    // Setting the flag stands for a running playback, with no request sent and no picture shown.
    state.searchPlaying = 1;
    dialog->OnCommand(ID_CONNECTION_SEARCH_ACTIVE);
    Settle();
    // An ASSERT, because the next lines index the list and must not run on an empty one.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, QStringLiteral("Please stop playback first."));
    // The caption differs from the one a refused mode change carries, "Switch Mode Warning",
    // although the text is the same.
    EXPECT_EQ(asked[0].caption, QStringLiteral("Ubo Remote"));
    EXPECT_EQ(state.Mode(), ViewMode::Search);
    state.searchPlaying = 0;
}

TEST_F(ModesTest, EveryModeChangeIsRefusedWhilePlaybackRuns) {
    ConnectFake(1);
    Click(IDC_SEARCH_MODE);
    ASSERT_EQ(state.Mode(), ViewMode::Search);
    dialog->ApplyActiveAccountGroup();
    state.searchPlaying = 1;
    // The toolbar button and the menu entry have separate command ids and must be refused alike.
    // The casts give the braced list a single element type.
    for (int command : {int(IDC_LIVE_MODE), int(ID_TOOLS_LIVE_MODE)}) {
        asked.clear();
        dialog->OnCommand(command);
        Settle();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text, QStringLiteral("Please stop playback first."));
        EXPECT_EQ(asked[0].caption, QStringLiteral("Switch Mode Warning"));
        EXPECT_EQ(state.Mode(), ViewMode::Search);
        // The latch has to stay on Search: a refused press must not leave the Live button down.
        EXPECT_TRUE(Latched(IDC_SEARCH_MODE));
        EXPECT_FALSE(Latched(IDC_LIVE_MODE));
    }
    asked.clear();
    // A direct call is refused too, with a box and a false result. Once the flag is cleared a
    // switch goes through, so the flag was what held it back.
    EXPECT_FALSE(dialog->SwitchMode(ViewMode::Idle));
    EXPECT_EQ(asked.size(), 1u);
    state.searchPlaying = 0;
    EXPECT_TRUE(dialog->SwitchMode(ViewMode::Live));
}

TEST_F(ModesTest, PlayBuildsTheRequestFromThePickerAndPauseLatchesStop) {
    ConnectFake(1);
    Click(IDC_SEARCH_MODE);
    auto* picker = qobject_cast<QDateTimeEdit*>(dialog->Control(IDC_SEARCH_TIME));
    picker->setDateTime(QDateTime(QDate(2026, 3, 14), QTime(10, 0, 0)));
    // The slider's position is not the speed itself: position 7 comes out as 64 in the request.
    qobject_cast<QSlider*>(dialog->Control(IDC_SPEED))->setValue(7);
    // Quarter hour 40 begins at 10:00, the time just set in the picker, and all four cameras have
    // a recording there.
    DeliverDayMap({0, 1, 2, 3}, 40);
    ASSERT_TRUE(dialog->Search()->Bar()->isEnabled()) << "the day has recordings to choose from";
    EXPECT_FALSE(Button(IDC_PLAY_LEFT)->isEnabled()) << "no camera chosen yet";
    QTest::mouseClick(BarButton(IDC_TIMEBAR_ALL), Qt::LeftButton);
    Settle();

    Click(IDC_PLAY_LEFT);
    const SearchPlayRequest& r = dialog->PlayRequest();
    EXPECT_EQ(r.direction, kPlayReverse);
    EXPECT_EQ(r.speed, 64);
    // One bit for each camera, camera 0 lowest: 1 + 2 + 4 + 8 = 15 = 0x000F.
    EXPECT_EQ(r.cameraMask, 0x000F) << "every camera of a 4-camera recorder";
    // Playing in reverse covers the day from its start up to the picker's time, so the range runs
    // from hour 0 to hour 10 and the picker sets its end, not its beginning.
    EXPECT_EQ(r.from.hour, 0);
    EXPECT_EQ(r.to.hour, 10);
    EXPECT_EQ(r.to.zoneA, 9);
    EXPECT_EQ(state.playbackState.load(), PlaybackState::Playing);
    EXPECT_TRUE(Latched(IDC_PLAY_LEFT));
    EXPECT_FALSE(Button(IDC_PLAY_RIGHT)->isEnabled()) << "until the recorder answers";
    EXPECT_FALSE(dialog->Control(IDC_SPEED)->isEnabled());

    // Stands for the recorder's answer. Until it is handled the other play buttons stay disabled,
    // so a second request cannot be started from them.
    PostToWindow(dialog.get(), WM_SEARCH_PLAY_STARTED);
    Settle();
    EXPECT_TRUE(Button(IDC_PLAY_RIGHT)->isEnabled());

    Click(IDC_PLAY_STOP);
    EXPECT_EQ(state.playbackState.load(), PlaybackState::Paused);
    EXPECT_TRUE(Latched(IDC_PLAY_STOP));
    EXPECT_FALSE(Latched(IDC_PLAY_LEFT));
    EXPECT_TRUE(dialog->Control(IDC_SPEED)->isEnabled());

    // No camera chosen: nothing can be played.
    QTest::mouseClick(BarButton(IDC_TIMEBAR_ALL), Qt::LeftButton);
    Settle();
    // The second press on All took the choice back, and the play buttons followed at once, without
    // a new day map.
    EXPECT_FALSE(Button(IDC_PLAY_RIGHT)->isEnabled());
    Click(IDC_PLAY_RIGHT);
    EXPECT_TRUE(asked.empty());
    // Still the direction of the earlier reverse play: the press on the disabled button built no
    // new request.
    EXPECT_EQ(dialog->PlayRequest().direction, kPlayReverse) << "request unchanged";
    EXPECT_FALSE(Latched(IDC_PLAY_RIGHT));
}

TEST_F(ModesTest, SearchWithoutTheRecordersClockGoesBackToLive) {
    ConnectFake(1);
    // Search cannot open without the recorder's time, so the window falls back to Live, with its
    // latch, and drops the recorder.
    clockResult = DVR_ERR_TIMEOUT;
    Click(IDC_SEARCH_MODE);
    EXPECT_EQ(state.Mode(), ViewMode::Live);
    EXPECT_TRUE(Latched(IDC_LIVE_MODE));
    EXPECT_FALSE(Latched(IDC_SEARCH_MODE));
    // The recorder is disconnected, and says why once its connection is closed.
    EXPECT_EQ(state.recorders[0].load()->connected, 0);
    EXPECT_EQ(dialog->Connections()->PendingReason(0), QStringLiteral("Remote was disconnected."));
}

TEST_F(ModesTest, FullScreenTakesTheScreenAndEscapeComesBack) {
    ConnectFake(1);
    Click(IDC_FULLSCREEN);
    ASSERT_EQ(state.Mode(), ViewMode::FullScreen);
    EXPECT_FALSE(dialog->MenuBar()->isVisible());
    EXPECT_FALSE(dialog->StatusBar()->isVisible());
    EXPECT_FALSE(dialog->Control(IDC_TOOLBAR_STRIP)->isVisible());

    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    // Waits for the mode itself rather than a fixed number of passes, since leaving full screen
    // also involves the window system.
    ASSERT_TRUE(WaitFor([&] { return state.Mode() == ViewMode::Live; }));
    EXPECT_TRUE(dialog->MenuBar()->isVisible());
    EXPECT_TRUE(dialog->StatusBar()->isVisible());
    EXPECT_TRUE(dialog->Control(IDC_TOOLBAR_STRIP)->isVisible());
    EXPECT_EQ(dialog->size(), QSize(1024, 768));
    // The live divisions are back in the live video area.
    EXPECT_EQ(state.divisions[0].rect.Load().left, dialog->LiveVideoArea().left);

    // Full Screen acts only from Live.
    dialog->ApplyActiveAccountGroup();
    // The rights applied just before are what enable this button; without them the click would do
    // nothing and the check below would fail.
    Click(IDC_SEARCH_MODE);
    // Sent as a command because the button is disabled in Search; this tests the command's own
    // check.
    dialog->OnCommand(ID_VIEW_FULLSCREEN);
    EXPECT_EQ(state.Mode(), ViewMode::Search);
}

TEST_F(ModesTest, SetupWithoutAConnectionOpensTheLocalSettingsOnce) {
    Click(IDC_SETUP);
    EXPECT_EQ(state.Mode(), ViewMode::LocalSetup);
    EXPECT_TRUE(Latched(IDC_SETUP));
    EXPECT_TRUE(dialog->MenuBar()->IsCommandEnabled(ID_TOOLS_SETUP_MODE));
    EXPECT_FALSE(dialog->MenuBar()->IsCommandEnabled(ID_TOOLS_SEARCH_MODE));
    Click(IDC_SETUP);
    EXPECT_EQ(state.Mode(), ViewMode::LocalSetup);
    // Idle proves that the second press was ignored: a repeated switch would have recorded
    // LocalSetup as the mode left.
    EXPECT_EQ(state.PreviousMode(), ViewMode::Idle);
    // Saving the local settings sends the window back.
    PostToWindow(dialog.get(), WM_SWITCH_MODE, static_cast<std::uintptr_t>(ViewMode::Idle));
    Settle();
    EXPECT_EQ(state.Mode(), ViewMode::Idle);
}

TEST_F(ModesTest, SetupRefusedByTheRecorderExplainsWhy) {
    ConnectFake(1);
    struct Case {
        // The first word of the posted answer. The cases pair 1 with a timeout and 0 with a locked
        // recorder, and each pair has its own text.
        std::uintptr_t failed;
        const char* text;
    } cases[] = {
        {1, "Another client is currently in the setup mode . Please try again later."},
        {0, "Server is currently in the setup mode . Please try again later."},
    };
    RecorderEntry* entry = state.recorders[0].load();
    // What the connection thread answers: the recorder's result, and the record when granted.
    const auto answer = [&](std::uintptr_t failed, int result, std::shared_ptr<CSetupRecord> record) {
        // Read before the record is moved into the payload. Inside the call it could be evaluated
        // after the move, because C++ does not fix the order of arguments, and would then be null.
        const auto holder = reinterpret_cast<std::intptr_t>(record.get());
        PostToWindow(dialog.get(), WM_SETUP_REQUEST, failed, holder,
                     MakePayload<SetupReadReply>(SetupReadReply{entry, result, std::move(record)}));
    };
    for (const Case& c : cases) {
        asked.clear();
        // The press only asks; the mode is decided when the answer comes. Both refusals return to
        // Live, so the next round can press again.
        Click(IDC_SETUP);
        answer(c.failed, c.failed ? DVR_ERR_TIMEOUT : DVR_ERR_LOCKED, nullptr);
        Settle();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text, QString::fromLatin1(c.text));
        EXPECT_EQ(state.Mode(), ViewMode::Live);
        EXPECT_TRUE(Latched(IDC_LIVE_MODE));
        EXPECT_FALSE(Latched(IDC_SETUP));
    }
    // Granted: the setup view.
    Click(IDC_SETUP);
    // The first word is 0 as in the locked case, so the result and the record are what mark this
    // answer as granted.
    answer(0, DVR_OK, std::make_shared<CSetupRecord>(13));
    Settle();
    EXPECT_EQ(state.Mode(), ViewMode::RemoteSetup);
    EXPECT_TRUE(Latched(IDC_SETUP));
}

TEST_F(ModesTest, HelpIndexOpensTheHelpBesideTheProgram) {
    std::vector<QUrl> opened;
    // Collects the address instead of starting a browser. It holds a local by reference, so help
    // must not be requested after this test body ends.
    dialog->SetHelpOpenerForTests([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    dialog->OnCommand(ID_HELP_INDEX);
    ASSERT_EQ(asked.size(), 1u) << "no help installed yet";
    EXPECT_TRUE(opened.empty());

    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("docs")));
    QFile page(folder.filePath(QStringLiteral("docs/index.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    // The page is empty; that it exists under the program folder is enough for the window to open
    // it.
    page.close();
    dialog->OnCommand(ID_HELP_INDEX);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(folder.filePath(QStringLiteral("docs/index.html"))));

    // The help key opens the same page, wherever the focus is in the window.
    dialog->activateWindow();
    Button(IDC_LIVE_MODE)->setFocus();
    // The key goes to a button, not to the window, to show that F1 works from a focused child.
    QTest::keyClick(Button(IDC_LIVE_MODE), Qt::Key_F1);
    Settle();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], opened[0]);
}

// The mode title is drawn at x 844 of a 1024-pixel window; every mode's title fits there.
TEST_F(ModesTest, EveryModeTitleFitsTheMenuBar) {
    for (ViewMode mode : {ViewMode::Live, ViewMode::Search, ViewMode::RemoteSetup, ViewMode::Idle}) {
        dialog->MenuBar()->SetTitle(ModeTitle(mode, 31016));
        const QRect title = dialog->MenuBar()->TitleRect();
        SCOPED_TRACE(dialog->MenuBar()->Title().toStdString());
        // QRect::right() is left + width - 1, so a title that ends flush with a 1024-pixel bar has
        // right 1023; the same holds for bottom.
        EXPECT_LE(title.right(), dialog->MenuBar()->width() - 1);
        EXPECT_LE(title.bottom(), dialog->MenuBar()->height() - 1);
    }
}

TEST_F(ModesTest, MinimizeMinimizes) {
    // Works from Idle, so no recorder is connected first.
    dialog->OnCommand(ID_WINDOW_MINIMIZE);
    Settle();
    EXPECT_TRUE(dialog->isMinimized());
}

} // namespace
