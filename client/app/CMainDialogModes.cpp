// The main window's view modes: validating and carrying out a mode change, the controls and menu
// entries each mode and account group allows, the active recorder, the mode commands and the
// search playback controls that drive the active recorder's connection thread.
#include "ClientStrings.h"
#include "ClientTemplates.h"
#include "app/CMainDialog.h"
#include "app/CMainMenuBar.h"
#include "app/CMainStatusBar.h"
#include "app/CVideoAreaWidget.h"
#include "app/DivisionModel.h"
#include "app/FixedText.h"
#include "app/MessagePosting.h"
#include "app/ModeRules.h"
#include "app/PlaybackRequest.h"
#include "app/ProgramFolder.h"
#include "connection/CConnectionManager.h"
#include "connection/CConnectionTabCtrl.h"
#include "connection/CDialogConnectionControl.h"
#include "connection/CServer.h"
#include "connection/ConnectionMenus.h"
#include "controls/CColorStatic.h"
#include "controls/CMessageBox.h"
#include "controls/TopLevelWindows.h"
#include "display/CDirectXDisplay.h"
#include "display/CDisplayThread.h"
#include "display/FramePacket.h"
#include "ptzaudio/CDialogLeftControl.h"
#include "search/CCalendar.h"
#include "search/CTimeSearchDlg.h"
#include "search/SearchView.h"
#include "setup/SetupCommands.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QUrl>

namespace {
// SwitchMode checks a change, stores the old and new mode in the shared state and calls ApplyMode,
// which resets the window in BeginMode, runs the new mode's Apply method and finishes in EndMode.
// Search is entered in two halves because the recorder's clock arrives later: ApplySearch asks for
// it, and FinishSearch completes the entry or falls back to Live. Playback runs through
// PausePlayback and StartPlayback, which post to the active recorder's connection thread. The
// shared state holds the mode, the active and selected recorders and the playback flags that these
// steps rely on.
constexpr int kModeButtons[] = {IDC_LIVE_MODE, IDC_SEARCH_MODE, IDC_SETUP};
// One latch group: a play or a pause leaves a single button down, a jump to the first or last
// recording leaves none.
constexpr int kPlaybackButtons[] = {IDC_PLAY_LEFT2, IDC_PLAY_LEFT, IDC_PLAY_STOP, IDC_PLAY_RIGHT,
                                    IDC_PLAY_RIGHT2};
// The controls that make sense only with a recorder; the connection panel is left out (see
// DisableRecorderControls).
constexpr int kRecorderControls[] = {IDC_LIVE_MODE,      IDC_SEARCH_MODE,         IDC_SETUP,
                                     IDC_EXIT,           IDC_TOOLBAR_GROUP_MODES, IDC_TOOLBAR_GROUP_TOOLS,
                                     IDC_PLAYBACK_AREA,  IDC_CALENDAR_AREA,       IDC_SEARCH_TOOLS_AREA,
                                     IDC_LEFT_PANEL_AREA};
// Controls inside the tools group that act on a search: Search enables them as its playback
// allows, every other mode keeps them off (a playback button in Live would stop the live stream).
constexpr int kSearchOnlyTools[] = {IDC_PLAYBACK_AREA, IDC_SEARCH_TOOLS_AREA, IDC_SPEED, IDC_SEARCH_TIME};
// Controls inside the tools group that act in Live only.
constexpr int kLiveOnlyTools[] = {IDC_DIVISION9, IDC_DIVISION16, IDC_FULLSCREEN};
// Ten redraws a second while playback is paused.
constexpr int kPausedRedrawMs = 100;
constexpr int kLeaveFullScreenMs = 200;

// The viewer is recognised by its window title, so a different title would make SwitchMode and
// PausePlayback act as if no viewer were open.
QWidget* FindLogViewer() {
    return FindTopLevelWindow(QStringLiteral("Log Viewer"));
}

// For a count outside these three, 0 included, the callers assume 16 cameras.
bool IsCameraCount(int n) {
    return n == 4 || n == 8 || n == 16;
}
} // namespace

// Several of these handlers test the mode again on arrival, because it can change while a message
// waits in the queue.
void CMainDialog::InstallModeMessages() {
    m_messages.On(WM_SWITCH_MODE, [this](AppMessage& m) {
        // The number is compared at 64 bits before the cast, so a value outside Live to LocalSetup
        // is dropped instead of becoming a ViewMode.
        const auto mode = static_cast<std::int64_t>(m.WParam());
        if (mode >= static_cast<int>(ViewMode::Live) && mode <= static_cast<int>(ViewMode::LocalSetup))
            SwitchMode(static_cast<ViewMode>(mode));
    });
    // StartPlayback switches these buttons off when it sends its request; they come back here, so
    // no second play or pause is clicked in between.
    m_messages.On(WM_SEARCH_PLAY_STARTED, [this](AppMessage&) {
        for (int id : kPlaybackButtons)
            SetControlEnabled(id, true);
    });
    m_messages.On(WM_PLAYBACK_FRAME_TIME, [this](AppMessage& m) { OnPlaybackFrameTime(m.LParam()); });
    m_messages.On(WM_TIMEBAR_MINUTE,
                  [this](AppMessage& m) { m_searchView->OnMinute(static_cast<int>(m.WParam())); });
    m_messages.On(WM_SEARCH_ENTERED, [this](AppMessage&) {
        if (m_state.Mode() == ViewMode::Search)
            m_searchView->OnEntered();
    });
    // Answers that arrive after Search was left enable nothing.
    m_messages.On(WM_MONTH_CHECK_DONE, [this](AppMessage& m) {
        if (auto days = m.TakePayload<std::vector<QDate>>(); days && m_state.Mode() == ViewMode::Search)
            m_searchView->OnMonthCheckDone(*days);
    });
    m_messages.On(WM_DAY_MAP_READY, [this](AppMessage& m) {
        if (m_state.Mode() == ViewMode::Search)
            m_searchView->OnDayMapReady(m.PeekPayload<DayMapBytes>());
    });
    m_messages.On(WM_SETUP_REQUEST, [this](AppMessage& m) {
        if (m_setup)
            m_setup->OnReply(m);
    });
}

// The order of the checks counts: a request for the current mode ends silently, before the log
// viewer is closed or a warning appears. True means the change was begun; for Search the clock may
// still be awaited, and FinishSearch can yet go back to Live.
bool CMainDialog::SwitchMode(ViewMode mode) {
    const ViewMode current = m_state.Mode();
    if (CheckModeChange(current, mode, false) == SwitchVerdict::SameMode)
        return false;
    if (FindLogViewer())
        PostToWindow(this, WM_LOG_VIEWER_CLOSE);
    // The first check passed false for playback to test for the same mode alone; this one uses the
    // real flag.
    if (CheckModeChange(current, mode, m_state.searchPlaying.load() != 0) == SwitchVerdict::PlaybackRunning) {
        CMessageBox::Show(this, ClientStrings::Load(IDS_STOP_PLAYBACK_FIRST),
                          QStringLiteral("Switch Mode Warning"), QMessageBox::Ok, QMessageBox::Warning);
        // The click may already have latched another mode's button, so Search's is put back to
        // match the unchanged mode.
        if (current == ViewMode::Search)
            LatchModeButton(IDC_SEARCH_MODE);
        return false;
    }
    // Leaving setup gives the recorder's setup lock back.
    if (current == ViewMode::RemoteSetup && m_setup)
        m_setup->Leave();
    // Both modes are stored before ApplyMode, which takes no arguments and reads them back. Going
    // from Live to FullScreen stores Live as the previous mode, and that is where LeaveFullScreen
    // and OnCancel return to.
    m_state.SetPreviousMode(current);
    m_state.SetMode(mode);
    ApplyMode();
    if (m_videoArea)
        m_videoArea->update();
    return true;
}

void CMainDialog::ApplyMode() {
    const ViewMode mode = m_state.Mode();
    const ViewMode previous = m_state.PreviousMode();
    // Idle passes even when the previous mode is Idle too, so its display thread and layout can be
    // set up without a real change of mode.
    if (mode == previous && mode != ViewMode::Idle)
        return;
    {
        // The cursor's scope ends before EndMode, which may shut the window down.
        WaitCursor wait;
        BeginMode(previous, mode);
        switch (mode) {
        case ViewMode::Idle:
            ApplyIdle();
            break;
        case ViewMode::Live:
            ApplyLive(previous);
            break;
        case ViewMode::FullScreen:
            ApplyFullScreen();
            break;
        case ViewMode::Search:
            // Search goes on when the recorder's clock has been read (FinishSearch).
            ApplySearch();
            // This return skips EndMode as well: FinishSearch calls it when Search is ready, or
            // reaches it through the switch back to Live.
            return;
        case ViewMode::RemoteSetup:
            ApplyRemoteSetup();
            break;
        case ViewMode::LocalSetup:
            ApplyLocalSetup();
            break;
        }
    }
    EndMode();
}

void CMainDialog::EndMode() {
    const ViewMode mode = m_state.Mode();
    // RGB display does not depend on m_displayAvailable; with DirectDraw the tabs stay disabled
    // while that flag is false.
    if (m_connectionTabs)
        m_connectionTabs->setEnabled(m_state.Display() == DisplayMode::Rgb || m_displayAvailable);
    if (CDialogConnectionControl* panel = ConnectionPanel())
        panel->Sync();
    m_menuBar->update();
    setFocus();
    // OnCancel ignores the key until this is set, so full screen cannot be cancelled before its
    // layout is complete.
    if (mode == ViewMode::FullScreen)
        m_fullScreenEntered = true;
    // Closing passes through Idle: the shutdown runs once Idle has been applied and the closing
    // flag is set.
    if (mode == ViewMode::Idle && m_closing)
        ShutDown();
}

// Brings the window to a neutral state whatever mode it leaves, so each Apply method has to switch
// on only what its own mode needs.
void CMainDialog::BeginMode(ViewMode previous, ViewMode mode) {
    DisableRecorderControls();
    m_redraw.stop();
    m_state.playbackState = PlaybackState::Stopped;
    SetControlEnabled(IDC_PRINT_SCREEN, false);
    if (QWidget* background = Control(IDC_LEFT_PANEL_BACKGROUND))
        background->show();
    if (m_connectionTabs) {
        m_connectionTabs->show();
        m_connectionTabs->AudioPage()->SetMode(mode);
    }
    SetAllActive(m_state, false);
    // The rights are applied once per mode change, with the active recorder's first picture.
    m_state.rightsApplied = 0;
    m_statusBar->SetPaneText(1, QString());
    for (auto& counter : m_state.stallCounters)
        counter = 0;
    ShowSearchView(false);
    ShowSettingsPage(false);
    if (m_leftControl)
        m_leftControl->HidePtzGroupForModeChange();
    if (m_setup)
        m_setup->Hide();
    // The window gets its normal size and areas back before the new mode's Apply method lays
    // anything out in it.
    if (previous == ViewMode::FullScreen && mode != ViewMode::FullScreen)
        RestoreWindowLayout();
}

void CMainDialog::ShowSearchView(bool shown) {
    m_searchView->Show(shown);
    // In Search the calendar takes the panel's top; the recorders' tree stays usable below it.
    QRect panel = m_leftControl ? m_leftControl->ExpandedTabs() : m_leftPanelArea;
    // setTop keeps the bottom edge, so the panel gets shorter instead of moving. QRect::bottom()
    // is the last row inside the rectangle: a calendar at y 100 with height 200 has bottom 299,
    // and the panel then starts at 303.
    if (shown)
        panel.setTop(m_searchView->Calendar()->geometry().bottom() + 4);
    if (m_connectionTabs)
        m_connectionTabs->setGeometry(panel);
}

void CMainDialog::ApplyIdle() {
    // The display comes first because LiveLayoutArea asks the running display for its area. A
    // changed display setting also takes effect here, since CreateDisplayThread ends the thread of
    // the other kind.
    CreateDisplayThread();
    // Idle drops the operator's choice of grid; the next Live starts from these 16 divisions, as
    // ApplyLive reads the same count.
    m_state.liveDivisionCount = 16;
    LayoutDivisions(m_state, 16, LiveLayoutArea());
    for (int id : kModeButtons)
        SetLatched(id, false);
    for (int id : kPlaybackButtons)
        SetLatched(id, false);
    SetControlEnabled(IDC_SEARCH_MODE, false);
    LatchDivisionButton(16);
    // BeginMode disabled both; leaving the program and opening setup must work without a recorder.
    SetControlEnabled(IDC_EXIT, true);
    SetControlEnabled(IDC_SETUP, true);
    RebuildMenu(false);
    PostToDisplay(WM_DISPLAY_REDRAW, 0, 0);
    m_videoArea->update();
}

void CMainDialog::ApplyLive(ViewMode previous) {
    if (previous == ViewMode::FullScreen) {
        update();
        m_statusBar->update();
    }
    if (previous != ViewMode::Idle) {
        // Whatever the active recorder streamed for search or setup ends; live starts below.
        ForEachConnectedServer([](CServer& server) { PostToThread(&server, WM_STREAM_STOP); });
        m_state.searchPlaying = 0;
    }
    // The rights of the active recorder apply again with its first live picture.
    m_state.rightsApplied = 0;
    // The display gets its area before the divisions are laid out, because LiveLayoutArea returns
    // the area as the display kept it, possibly trimmed. The other way round, the divisions would
    // be computed from the area of the previous mode.
    GiveDisplayArea(m_liveVideoArea);
    LayoutDivisions(m_state, m_state.liveDivisionCount.load(), LiveLayoutArea());
    RefreshCameraTitles();
    PostToDisplay(WM_DISPLAY_REDRAW, 0, 0);
    // Posted after the layout, so the first pictures meet the new divisions.
    ForEachConnectedServer([](CServer& server) { PostToThread(&server, WM_LIVE_PLAY); });
    m_statusBar->show();
    m_statusBar->SetPaneText(1, ClientStrings::Load(IDS_LIVE_BACKUP_START_HINT));
    // The menu is built as busy here; ApplyAccountGroup later rebuilds it as free.
    RebuildMenu(true);
    if (m_leftControl)
        m_leftControl->RestorePtzGroupInLive();
    // Coming from full screen the tools stay off for now. ApplyAccountGroup enables them, since it
    // finds FullScreen as the previous mode.
    if (previous != ViewMode::FullScreen)
        EnableToolsGroup();
}

void CMainDialog::EnableToolsGroup() {
    SetControlEnabled(IDC_TOOLBAR_GROUP_TOOLS, true);
    // The exceptions follow the group, so they have the last word.
    for (int id : kSearchOnlyTools)
        SetControlEnabled(id, false);
}

void CMainDialog::ApplyFullScreen() {
    if (QWidget* background = Control(IDC_LEFT_PANEL_BACKGROUND))
        background->hide();
    m_statusBar->hide();
    if (m_connectionTabs)
        m_connectionTabs->hide();
    m_menuBar->hide();
    showFullScreen();
    // A window may have no screen assigned, and then the primary one is used.
    const QRect screenRect = (screen() ? screen() : QGuiApplication::primaryScreen())->geometry();
    m_client->setGeometry(0, 0, screenRect.width(), screenRect.height());
    // The widgets sit at 0,0 of their parents, while the display's area below keeps the screen's
    // own offset, which is not zero on a second monitor placed to the right.
    m_videoArea->setGeometry(0, 0, screenRect.width(), screenRect.height());
    m_videoArea->raise();
    // Right and bottom lie one past the last pixel, hence left plus width and not QRect::right():
    // a screen 1920 wide at x 0 gives 1920, where right() would give 1919.
    const WinRect fullArea{screenRect.left(), screenRect.top(), screenRect.left() + screenRect.width(),
                           screenRect.top() + screenRect.height()};
    GiveDisplayArea(fullArea, true);
    // The division count of Live is kept; the same grid is spread over the whole screen.
    LayoutDivisions(m_state, m_state.liveDivisionCount.load(), LiveLayoutArea());
    PostToDisplay(WM_DISPLAY_REDRAW, 0, 0);
    setFocus();
}

void CMainDialog::RestoreWindowLayout() {
    // From here on OnCancel ignores the key again.
    m_fullScreenEntered = false;
    showNormal();
    resize(kWidth, kHeight);
    m_menuBar->show();
    // The menu bar takes the top 20 of 768 rows, which leaves a client area of 1024 x 748 at y 20.
    m_client->setGeometry(0, kMenuBarHeight, kWidth, kHeight - kMenuBarHeight);
    // The strip was hidden by the full-screen command in OnModeCommand, not by ApplyFullScreen,
    // but it is brought back here.
    if (QWidget* strip = Control(IDC_TOOLBAR_STRIP))
        strip->show();
    GiveDisplayArea(m_liveVideoArea);
    // The live area is kept in screen coordinates and the widget is placed in client ones, so the
    // client area must have its own geometry back before this mapping.
    const QPoint liveTopLeft = m_client->mapFromGlobal(QPoint(m_liveVideoArea.left, m_liveVideoArea.top));
    m_videoArea->setGeometry(QRect(liveTopLeft, QSize(m_liveVideoArea.Width(), m_liveVideoArea.Height())));
    m_statusBar->show();
    m_statusBar->raise();
}

void CMainDialog::ApplySearch() {
    // The live streams stop; the search stream starts with the first play command.
    ForEachConnectedServer([](CServer& server) { PostToThread(&server, WM_STREAM_STOP); });
    // The menu stays busy while the recorder is asked for its clock.
    RebuildMenu(true);
    // The recorder asked is remembered because the answer comes later. If Search has been left or
    // another recorder made active by then, the answer is dropped, so one recorder's time never
    // opens another's search.
    RecorderEntry* asked = m_state.activeRecorder.load();
    ReadActiveClock([this, asked](int result, const _sDVR_DTIME& now) {
        if (m_state.Mode() == ViewMode::Search && m_state.activeRecorder.load() == asked)
            FinishSearch(result, now);
    });
}

void CMainDialog::FinishSearch(int clockResult, const _sDVR_DTIME& now) {
    RecorderEntry* active = m_state.activeRecorder.load();
    // Without an active recorder and a valid time there is nothing to search from. The window goes
    // back to Live first, and then a recorder that could not give its time is disconnected.
    if (!active || clockResult != DVR_OK || !FromDvrTime(now).isValid()) {
        LatchModeButton(IDC_LIVE_MODE);
        SwitchMode(ViewMode::Live);
        if (active)
            m_connections->DropConnection(active, ClientStrings::Load(IDS_REMOTE_DISCONNECTED));
        return;
    }
    WaitCursor wait;
    // The clock carries the recorder's zone pair, which every search request needs.
    m_searchZone = {now.zoneA, now.zoneB};
    if (auto* picker = qobject_cast<QDateTimeEdit*>(Control(IDC_SEARCH_TIME)))
        picker->setDateTime(FromDvrTime(now));
    const int cameras = IsCameraCount(active->cameraCount) ? active->cameraCount : 16;
    m_searchView->Begin(now, cameras);
    ShowSearchView(true);
    // Posted instead of called, so OnEntered runs after the rest of this method has set up the
    // controls and the layout.
    PostToWindow(this, WM_SEARCH_ENTERED);
    // The grids on offer are 1, 4, 9 and 16, so 8 cameras get the 9-division grid, while 4 and 16
    // cameras match a grid of their own.
    const int divisions = cameras == 8 ? 9 : cameras;
    m_state.searchDivisionCount = divisions;
    // No division counts as showing a camera until something is played; PausePlayback reads this
    // flag when it decides on the snapshot button.
    for (auto& division : m_state.searchDivisions)
        division.enabled = 0;
    LayoutSearchDivisions(m_state, divisions, SearchLayoutArea());
    // Pictures of an earlier search (another recorder's, perhaps) must not come back.
    ClearDisplayStores();
    RefreshCameraTitles();

    // The search backup, the 4-division layout, the speed and the time to play from; the search
    // tools without the log viewer, the backup and the snapshot, which wait for a stopped
    // playback.
    EnableToolsGroup();
    // This comes after EnableToolsGroup, which would otherwise leave them on.
    for (int id : kLiveOnlyTools)
        SetControlEnabled(id, false);
    // EnableToolsGroup has just switched these off for the sake of the other modes; Search takes
    // them back.
    for (int id : {IDC_SEARCH_TOOLS_AREA, IDC_PLAYBACK_AREA, IDC_SPEED, IDC_SEARCH_TIME})
        SetControlEnabled(id, true);
    if (auto* speed = qobject_cast<QSlider*>(Control(IDC_SPEED)))
        speed->setValue(kSpeedPositionMin);
    // Called directly because QSlider emits valueChanged only when the value differs: a slider
    // already at the minimum would leave the label unset.
    OnSpeedChanged();
    for (int id :
         {IDC_TOOLBAR_GROUP_MODES, IDC_LOG_VIEWER, IDC_BACKUP, IDC_PRINT_SCREEN, IDC_LEFT_PANEL_AREA})
        SetControlEnabled(id, false);
    for (int id : kPlaybackButtons)
        SetLatched(id, false);
    SetControlEnabled(IDC_CALENDAR_AREA, true);
    // The calendar and the bar wait for the recorder's answers to the month check and day load.
    m_searchView->SetControlsEnabled(false);
    // The display draws the search divisions over the search area from here on.
    GiveDisplayArea(m_searchVideoArea);
    PostToDisplay(WM_DISPLAY_REDRAW, 0, 0);
    // No picture arrives in Search before the operator plays something, and a day without
    // recordings never sends one: the rights apply now, so the way back to Live stays open.
    m_state.rightsApplied = 1;
    // Besides the rights, this enables Live and Exit again and rebuilds the menu, which
    // ApplySearch had left busy.
    ApplyAccountGroup(active->accountGroup);
    EndMode();
}

void CMainDialog::ReadActiveClock(ClockReply reply) {
    // If question 5 is asked while the answer to 4 is still on its way, answer 4 finds the counter
    // at 5 and is ignored, and the cursor stays until 5 is answered.
    ++m_clockRequest;
    // A cursor still held for an older question is replaced, so overlapping questions leave one to
    // release.
    m_clockWait.emplace();
    // Only the newest question's answer counts; an older one may still be on its way.
    auto answer = [this, request = m_clockRequest, reply = std::move(reply)](int result,
                                                                             const _sDVR_DTIME& now) {
        if (request != m_clockRequest)
            return;
        // Released before the reply runs, because the reply may ask a new question, whose cursor
        // must not be taken away here.
        m_clockWait.reset();
        reply(result, now);
    };
    const RecorderEntry* active = m_state.activeRecorder.load();
    if (m_recorderClock) {
        const int handle = active ? active->sdkHandle : -1;
        // Posted even though the clock could answer at once, so tests see the same order of events
        // as with a recorder.
        PostCall(this, [clock = m_recorderClock, handle, answer] {
            _sDVR_DTIME now{};
            const int result = clock(handle, &now);
            answer(result, now);
        });
    } else if (CServer* server = ActiveServer()) {
        server->RequestClock(this, std::move(answer));
    } else {
        // With no server to ask, the error still arrives later, so the caller finishes its own
        // steps before its reply runs.
        PostCall(this, [answer] { answer(DVR_ERR_CLOSED, _sDVR_DTIME{}); });
    }
}

void CMainDialog::ApplyRemoteSetup() {
    // Every connected recorder is told to stop first; after that the active one alone is told to
    // play again.
    ForEachConnectedServer([](CServer& server) { PostToThread(&server, WM_STREAM_STOP); });
    RebuildMenu(true);
    SetControlEnabled(IDC_TOOLBAR_GROUP_MODES, false);
    m_state.rightsApplied = 0;
    if (m_setup)
        if (QWidget* area = Control(IDC_LIVE_VIDEO_AREA))
            m_setup->Show(area->geometry());
    // The active recorder's live picture feeds the camera page's preview.
    PostToThread(ActiveServer(), WM_LIVE_PLAY);
    m_videoArea->update();
    // Undoes the disabling done by BeginMode, then ApplyAccountGroup narrows Search and Setup to
    // what the active recorder's user may do.
    EnableRecorderControls();
}

void CMainDialog::ApplyLocalSetup() {
    ForEachConnectedServer([](CServer& server) { PostToThread(&server, WM_STREAM_STOP); });
    SetControlEnabled(IDC_TOOLBAR_GROUP_MODES, false);
    // Of the controls BeginMode disabled, Exit is the one that comes back here; the settings page
    // has its own way back to Idle.
    SetControlEnabled(IDC_EXIT, true);
    RebuildMenu(false);
    ShowSettingsPage(true);
    m_videoArea->update();
}

void CMainDialog::DisableRecorderControls() {
    // The connection panel stays usable: it is the operator's way back to a recorder, and the
    // common end of every mode change enables it anyway.
    for (int id : kRecorderControls)
        SetControlEnabled(id, false);
}

void CMainDialog::EnableRecorderControls() {
    for (int id : kRecorderControls)
        SetControlEnabled(id, true);
    // The search controls among them stay Search's to enable.
    EnableToolsGroup();
    const ViewMode mode = m_state.Mode();
    const RecorderEntry* active = m_state.activeRecorder.load();
    // Idle and LocalSetup do not work on a recorder, so no user's rights are applied in them even
    // if one is active.
    if (active && mode != ViewMode::Idle && mode != ViewMode::LocalSetup)
        ApplyAccountGroup(active->accountGroup);
}

// Applies the rights of a recorder's user to the buttons and the menu. Callers may repeat it at
// will, since it sets states and does not toggle them.
void CMainDialog::ApplyAccountGroup(int accountGroup) {
    const RecorderEntry* active = m_state.activeRecorder.load();
    const AccountRights rights = RightsForGroup(accountGroup, active ? Field(active->userName) : QString());
    // A group that is not known leaves both buttons in the state they already have.
    if (rights.known) {
        SetControlEnabled(IDC_SEARCH_MODE, rights.search);
        SetControlEnabled(IDC_SETUP, rights.setupButton);
    }
    SetControlEnabled(IDC_LIVE_MODE, true);
    SetControlEnabled(IDC_EXIT, true);
    // ApplyLive left the tools off on the way back from full screen; this is where they return.
    if (m_state.PreviousMode() == ViewMode::FullScreen)
        EnableToolsGroup();
    if (m_state.Mode() != ViewMode::FullScreen)
        RebuildMenu(false);
}

void CMainDialog::ApplyActiveAccountGroup() {
    if (const RecorderEntry* active = m_state.activeRecorder.load())
        ApplyAccountGroup(active->accountGroup);
}

void CMainDialog::RebuildMenu(bool busy) {
    // Without an active recorder the menu is built for group -1.
    const RecorderEntry* active = m_state.activeRecorder.load();
    m_menuBar->SetMenus(BuildMenuSpec(m_state.Mode(), busy, active ? active->accountGroup : -1));
    m_menuBar->SetTitle(ModeTitle(m_state.Mode(), m_state.ModelNumber()));
    // A rebuild during full screen must not leave the bar standing over the picture.
    if (m_state.Mode() == ViewMode::FullScreen)
        m_menuBar->hide();
}

void CMainDialog::MakeActive(RecorderEntry* entry) {
    // The audio page hears of the change while the shared state still names the old recorder, and
    // hears nothing when the same one is chosen again.
    if (m_connectionTabs && entry != m_state.activeRecorder.load())
        m_connectionTabs->AudioPage()->ActiveRecorderChanging(entry);
    // Saved before the next line overwrites it.
    m_state.previousActiveRecorder = m_state.activeRecorder.load();
    m_state.activeRecorder = entry;
    const ViewMode mode = m_state.Mode();
    // A null entry just clears the active recorder: it neither switches the mode nor applies
    // rights.
    if (entry && mode == ViewMode::Idle) {
        // The first connection: live view; its rights apply with the first picture.
        LatchModeButton(IDC_LIVE_MODE);
        SwitchMode(ViewMode::Live);
    } else if (entry && mode != ViewMode::LocalSetup) {
        // A recorder mode is already on, so the mode stays and the rights of the new recorder's
        // user take over.
        ApplyAccountGroup(entry->accountGroup);
    }
    m_menuBar->SetTitle(ModeTitle(m_state.Mode(), m_state.ModelNumber()));
    if (CDialogConnectionControl* panel = ConnectionPanel())
        panel->Sync();
}

void CMainDialog::OnActiveCommand() {
    WaitCursor wait;
    RecorderEntry* entry = m_state.selectedRecorder.load();
    // A recorder that is selected but not connected cannot become active.
    if (!entry || !entry->connected)
        return;
    RecorderEntry* old = m_state.activeRecorder.load();
    if (m_state.Mode() == ViewMode::RemoteSetup && old != entry && m_setup) {
        // The recorder becomes the active one once it grants its setup; until then the old one
        // stays, and a refusal leaves everything as it was.
        m_setup->SwitchTo(entry);
        return;
    }
    m_state.selectedRecorder = entry;
    MakeActive(entry);
}

void CMainDialog::OnSearchActiveCommand() {
    // OnActiveCommand does not look at playback, so a change of recorder during playback has to be
    // refused here.
    if (m_state.searchPlaying.load()) {
        CMessageBox::Show(this, ClientStrings::Load(IDS_STOP_PLAYBACK_FIRST), SharedState::AppTitle(),
                          QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    RecorderEntry* entry = m_state.selectedRecorder.load();
    if (!entry || !entry->connected)
        return;
    // Sent before the active recorder changes, so the old one does not go on streaming into the
    // new one's search.
    ForEachConnectedServer([](CServer& server) { PostToThread(&server, WM_STREAM_STOP); });
    OnActiveCommand();
    m_state.playbackState = PlaybackState::Stopped;
    const int cameras = IsCameraCount(entry->cameraCount) ? entry->cameraCount : 16;
    const int divisions = cameras == 8 ? 9 : cameras;
    m_state.searchDivisionCount = divisions;
    LayoutSearchDivisions(m_state, divisions, SearchLayoutArea());
    ClearDisplayStores();
    RefreshCameraTitles();
    PostToDisplay(WM_SET_DIVISIONS, 0, divisions);
    ReadActiveClock([this, entry](int result, const _sDVR_DTIME& now) {
        // The answer counts only while Search is still on and the same recorder is active;
        // otherwise it would set another recorder's time.
        if (m_state.Mode() != ViewMode::Search || m_state.activeRecorder.load() != entry)
            return;
        if (result == DVR_OK && FromDvrTime(now).isValid()) {
            m_searchZone = {now.zoneA, now.zoneB};
            if (auto* picker = qobject_cast<QDateTimeEdit*>(Control(IDC_SEARCH_TIME)))
                picker->setDateTime(FromDvrTime(now));
            m_searchView->Begin(now, IsCameraCount(entry->cameraCount) ? entry->cameraCount : 16);
        }
        PostToWindow(this, WM_SEARCH_ENTERED);
        // An 8-camera recorder's grid has a ninth cell that never shows a camera.
        for (auto& division : m_state.searchDivisions)
            division.enabled = 0;
        PostToDisplay(WM_DISPLAY_REDRAW, 0, 0);
        update();
    });
}

void CMainDialog::ReturnToLive() {
    if (m_state.Mode() == ViewMode::Live)
        return;
    // The recorder that played went away: its playback ended with it, and must not hold the
    // mode with "Please stop playback first.".
    if (m_state.searchPlaying.load())
        StopPlayback();
    // Done before the switch, because SwitchMode calls Leave on the setup commands when the mode
    // is RemoteSetup.
    if (m_state.Mode() == ViewMode::RemoteSetup && m_setup)
        m_setup->ReportLastSave();
    LatchModeButton(IDC_LIVE_MODE);
    SwitchMode(ViewMode::Live);
}

// When the window is closing, a switch from another mode to Idle ends in ShutDown, which EndMode
// calls.
void CMainDialog::EnterIdle() {
    SwitchMode(ViewMode::Idle);
}

void CMainDialog::LeaveFullScreen() {
    // Goes back at once, whereas OnCancel waits for the key to be released.
    if (m_state.Mode() == ViewMode::FullScreen)
        SwitchMode(m_state.PreviousMode());
}

void CMainDialog::OnCancel() {
    if (m_state.Mode() != ViewMode::FullScreen || !m_fullScreenEntered)
        return;
    // The key's release lands on the full-screen window, not on the controls coming back.
    QTimer::singleShot(kLeaveFullScreenMs, this, [this] {
        // Checked again because full screen may have been left during the 200 ms. The previous
        // mode would then be FullScreen itself, and an unchecked switch would go straight back
        // into it.
        if (m_state.Mode() == ViewMode::FullScreen)
            SwitchMode(m_state.PreviousMode());
    });
}

// True means the id belongs here, even when the command changed nothing, such as full screen asked
// for outside Live.
bool CMainDialog::OnModeCommand(int id) {
    switch (id) {
    case IDC_LIVE_MODE:
    case ID_TOOLS_LIVE_MODE:
        // Latched before the switch, so a refusal in SwitchMode can still put Search's button
        // back.
        LatchModeButton(IDC_LIVE_MODE);
        if (auto* live = Control(IDC_LIVE_MODE))
            live->setFocus();
        SwitchMode(ViewMode::Live);
        return true;
    case IDC_SEARCH_MODE:
    case ID_TOOLS_SEARCH_MODE: {
        const RecorderEntry* active = m_state.activeRecorder.load();
        // The click has toggled the button by itself, so each branch sets it again: down when
        // Search is entered or already on, up when no connected recorder can be searched.
        if (active && active->connected && m_state.Mode() != ViewMode::Search) {
            LatchModeButton(IDC_SEARCH_MODE);
            SwitchMode(ViewMode::Search);
        } else if (m_state.Mode() == ViewMode::Search) {
            LatchModeButton(IDC_SEARCH_MODE);
        } else {
            SetLatched(IDC_SEARCH_MODE, false);
        }
        return true;
    }
    case IDC_SETUP:
    case ID_TOOLS_SETUP_MODE:
        OnSetupModeCommand();
        return true;
    case IDC_FULLSCREEN:
    case ID_VIEW_FULLSCREEN:
        // This button works as a plain push button and is not left down.
        SetLatched(IDC_FULLSCREEN, false);
        if (m_state.Mode() == ViewMode::Live) {
            if (QWidget* strip = Control(IDC_TOOLBAR_STRIP))
                strip->hide();
            SwitchMode(ViewMode::FullScreen);
        }
        return true;
    case IDC_PLAY_STOP:
        PausePlayback();
        return true;
    case IDC_PLAY_RIGHT:
    case IDC_PLAY_LEFT: {
        const int direction = id == IDC_PLAY_RIGHT ? kPlayForward : kPlayReverse;
        // Playback is paused before each start, so a change from forward to reverse first stops
        // the old stream and then sends a fresh request.
        PausePlayback();
        if (StartPlayback(direction)) {
            for (int b : kPlaybackButtons)
                SetLatched(b, b == id);
        } else {
            // Nothing was requested, so the clicked button comes up again; with an active
            // recorder, the pause above has already latched the stop button.
            SetLatched(id, false);
        }
        return true;
    }
    case IDC_PLAY_LEFT2:
    case IDC_PLAY_RIGHT2:
        PausePlayback();
        if (id == IDC_PLAY_LEFT2)
            m_searchView->GoToFirstRecording();
        else
            m_searchView->GoToLastRecording();
        // PausePlayback latched the stop button; after a jump no button stays down.
        for (int b : kPlaybackButtons)
            SetLatched(b, false);
        if (auto* search = Control(IDC_SEARCH_MODE))
            search->setFocus();
        return true;
    case IDC_SPEED:
        OnSpeedChanged();
        return true;
    case IDC_REFRESH:
        if (m_state.Mode() == ViewMode::Search)
            m_searchView->DayLoad();
        if (auto* search = Control(IDC_SEARCH_MODE))
            search->setFocus();
        return true;
    case ID_CONNECTION_ACTIVE:
        OnActiveCommand();
        return true;
    case ID_CONNECTION_SEARCH_ACTIVE:
        // One menu entry serves two modes: Search also has to reload its clock, layout and
        // calendar, while RemoteSetup needs the plain change of recorder.
        if (m_state.Mode() == ViewMode::Search)
            OnSearchActiveCommand();
        else if (m_state.Mode() == ViewMode::RemoteSetup)
            OnActiveCommand();
        return true;
    case ID_WINDOW_MINIMIZE:
        showMinimized();
        return true;
    case ID_HELP_INDEX:
        OnHelpIndex();
        return true;
    default:
        return false;
    }
}

void CMainDialog::LatchModeButton(int controlId) {
    for (int id : kModeButtons)
        SetLatched(id, id == controlId);
}

void CMainDialog::OnSetupModeCommand() {
    // The same button opens remote setup while at least one recorder is connected, and local setup
    // when none is.
    if (m_state.connectedCount.load() > 0) {
        // Only the recorder may grant setup; its reply (WM_SETUP_REQUEST) decides.
        RecorderEntry* active = m_state.activeRecorder.load();
        if (m_state.Mode() == ViewMode::RemoteSetup) {
            LatchModeButton(IDC_SETUP);
            return;
        }
        // The click latched Setup too early: the button goes back to the mode still in force until
        // the recorder grants the request.
        LatchModeButton(m_state.Mode() == ViewMode::Search ? IDC_SEARCH_MODE : IDC_LIVE_MODE);
        if (active && active->connected && m_setup)
            m_setup->Request(active);
        return;
    }
    if (m_state.Mode() == ViewMode::LocalSetup) {
        LatchModeButton(IDC_SETUP);
        return;
    }
    LatchModeButton(IDC_SETUP);
    SwitchMode(ViewMode::LocalSetup);
}

void CMainDialog::OnSpeedChanged() {
    // A missing slider counts as the lowest position, here and in StartPlayback, so the label and
    // the request agree.
    const auto* speed = qobject_cast<QSlider*>(Control(IDC_SPEED));
    const QString label = SpeedLabel(speed ? speed->value() : kSpeedPositionMin);
    if (auto* value = m_controls.Get<CColorStatic>(IDC_SPEED_VALUE))
        value->setText(label);
    else if (auto* plain = qobject_cast<QLabel*>(Control(IDC_SPEED_VALUE)))
        plain->setText(label);
}

QString CMainDialog::SpeedText() const {
    if (auto* value = qobject_cast<QLabel*>(Control(IDC_SPEED_VALUE)))
        return value->text();
    return QString();
}

// Also the first step of each play and jump command, so it must work when nothing is playing. It
// switches the search controls off, stops the stream and then enables again what a paused search
// allows.
void CMainDialog::PausePlayback() {
    const RecorderEntry* active = m_state.activeRecorder.load();
    if (!active)
        return;
    // From now on frame times are not followed, until StartPlayback sets a direction again.
    m_playDirection = kPlayPaused;
    m_lastPlaybackMinute = -1;
    for (int id : kPlaybackButtons)
        SetControlEnabled(id, false);
    for (int id : {IDC_CALENDAR_AREA, IDC_SEARCH_TOOLS_AREA, IDC_SPEED})
        SetControlEnabled(id, false);
    m_searchView->Bar()->setEnabled(false);
    PostToThread(ActiveServer(), WM_STREAM_STOP);
    // Lets SwitchMode and OnSearchActiveCommand through again; both refuse while this flag is set.
    m_state.searchPlaying = 0;
    SetControlEnabled(IDC_CALENDAR_AREA, true);
    m_searchView->Calendar()->setEnabled(true);
    // A bar without marks has nothing to pick from and stays disabled.
    m_searchView->Bar()->setEnabled(m_searchView->Bar()->HasMarks());
    // An open log viewer keeps the search tools off.
    SetControlEnabled(IDC_SEARCH_TOOLS_AREA, FindLogViewer() == nullptr);
    SetControlEnabled(IDC_SPEED, true);
    // A snapshot needs a single division on show, and that division must hold a camera. In a grid
    // of 4 the button stays off even if the division last hit is enabled.
    const int hit = m_state.lastHitDivision.load();
    const bool oneShown = m_state.searchDivisionCount.load() == 1 && hit >= 0 && hit < kDivisionCount &&
                          m_state.searchDivisions[hit].enabled.load();
    SetControlEnabled(IDC_PRINT_SCREEN, oneShown);
    for (int id : kPlaybackButtons)
        SetLatched(id, id == IDC_PLAY_STOP);
    // With this state PostDisplayRedraw asks for the paused redraw instead of the plain one.
    m_state.playbackState = PlaybackState::Paused;
    for (int id : kPlaybackButtons)
        SetControlEnabled(id, true);
    // StartPacingRedraw uses the same timer, so this start replaces whatever period it had set.
    m_redraw.start(kPausedRedrawMs);
}

bool CMainDialog::StartPlayback(int direction) {
    m_redraw.stop();
    SetControlEnabled(IDC_PRINT_SCREEN, false);
    const RecorderEntry* active = m_state.activeRecorder.load();
    if (!active)
        return false;
    const int cameras = IsCameraCount(active->cameraCount) ? active->cameraCount : 16;
    // One bit for each camera: 4 cameras give 0xF, 8 give (1 << 8) - 1 = 0xFF, and 16 give 0xFFFF.
    // The mask from the search view is cut to these bits, so cameras the recorder does not have
    // are never requested.
    const std::uint32_t all = cameras >= 16 ? 0xFFFFu : ((1u << cameras) - 1u);
    const std::uint32_t mask = m_searchView->CameraMask() & all;
    // The connection thread's frame timer follows the number of cameras played.
    m_state.searchCameraMask = mask;
    // Channels and divisions are cleared before the redraw is posted, so pictures of the last
    // playback do not linger in the grid.
    for (int camera = 0; camera < cameras && camera < kDivisionCount; ++camera) {
        m_state.searchChannels[camera].active = 0;
        m_state.searchDivisions[camera].enabled = 0;
    }
    PostToDisplay(WM_DISPLAY_REDRAW, 0, 0);
    // Nothing has been sent to the recorder yet, and false tells the caller to release the play
    // button.
    if (mask == 0) {
        CMessageBox::Show(this, QStringLiteral("Please select camera to playback"), SharedState::AppTitle(),
                          QMessageBox::Ok, QMessageBox::Information);
        return false;
    }
    const std::int32_t zone[2] = {m_searchZone[0], m_searchZone[1]};
    const QDateTime chosen = m_searchView->SearchTime();
    const auto* speed = qobject_cast<QSlider*>(Control(IDC_SPEED));
    m_playRequest =
        BuildSearchPlayRequest(chosen, direction, speed ? speed->value() : kSpeedPositionMin, zone, mask);
    m_playDirection = direction;
    m_lastPlaybackMinute = -1;
    // Off until WM_SEARCH_PLAY_STARTED enables them again.
    for (int id : kPlaybackButtons)
        SetControlEnabled(id, false);
    // The thread reads its own copy, so a later request never changes one it has not read yet.
    auto payload = std::make_unique<PayloadOf<SearchPlayRequest>>(m_playRequest);
    // The address is taken before the payload is moved away. Moving a unique_ptr leaves the object
    // where it is, so the address holds for as long as the message owns the payload.
    const auto address = reinterpret_cast<std::intptr_t>(&payload->value);
    PostToThread(ActiveServer(), WM_SEARCH_PLAY, 0, address, std::move(payload));
    // OnPlaybackFrameTime ignores frame times until this is set.
    m_state.playbackState = PlaybackState::Playing;
    // The time, the cameras and the speed are fixed for the run; PausePlayback makes these
    // controls available again.
    for (int id : {IDC_CALENDAR_AREA, IDC_SEARCH_TOOLS_AREA, IDC_SPEED})
        SetControlEnabled(id, false);
    m_searchView->Calendar()->setEnabled(false);
    m_searchView->Bar()->setEnabled(false);
    return true;
}

// Unlike PausePlayback this leaves the controls and playbackState alone. ReturnToLive calls it
// right before a change of mode, and BeginMode resets both.
void CMainDialog::StopPlayback() {
    m_state.searchPlaying = 0;
    m_redraw.stop();
    PostToThread(ActiveServer(), WM_STREAM_STOP);
}

void CMainDialog::StartPacingRedraw(int periodMs) {
    m_redraw.start(periodMs);
}

void CMainDialog::OnPlaybackFrameTime(std::intptr_t packetAddress) {
    // Times still queued after a pause or a change of mode would move the picker away from the
    // operator's choice, so they are dropped.
    if (m_state.Mode() != ViewMode::Search || m_state.playbackState.load() != PlaybackState::Playing ||
        packetAddress == 0)
        return;
    // The packet is rewritten by the connection thread under the display's lock; take the time
    // under the same lock.
    _sDVR_DTIME time{};
    const auto* packet = reinterpret_cast<const SharedFramePacket*>(packetAddress);
    // The lock belongs to the display thread in use, so the one matching the display setting is
    // taken; if it has ended, the frame time is skipped.
    CDisplayThread* display =
        m_state.Display() == DisplayMode::Rgb ? m_state.rgbDisplay.load() : m_state.yuvDisplay.load();
    if (!display)
        return;
    {
        // Held for the copy alone, so the widgets are updated without keeping the display and the
        // connection thread waiting.
        std::lock_guard lock(display->FrameMutex());
        time = packet->header.time;
    }
    const QDateTime at = FromDvrTime(time);
    if (!at.isValid())
        return;
    // Minutes since midnight: 14:35 gives 14 * 60 + 35 = 875.
    const int minute = at.time().hour() * 60 + at.time().minute();
    if (!TakesFrameMinute(m_playDirection, m_lastPlaybackMinute, minute))
        return;
    // Remembered for the next frame's check, so the picker and the time bar move by minutes and
    // not with every frame.
    m_lastPlaybackMinute = minute;
    if (auto* picker = qobject_cast<QDateTimeEdit*>(Control(IDC_SEARCH_TIME)))
        picker->setDateTime(at);
    m_searchView->FollowFrame(at);
}

void CMainDialog::OnHelpIndex() {
    const QString page = QDir(ProgramFolder::Path()).filePath(QStringLiteral("docs/index.html"));
    if (!QFileInfo::exists(page)) {
        CMessageBox::Show(this,
                          QStringLiteral("The help file %1 is missing.").arg(QDir::toNativeSeparators(page)),
                          SharedState::AppTitle(), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    m_helpOpener(QUrl::fromLocalFile(page));
}

CServer* CMainDialog::ActiveServer() const {
    const RecorderEntry* active = m_state.activeRecorder.load();
    // An unusable slot gives null instead of an index out of range, just like having no active
    // recorder.
    if (!active || !m_connections || active->slot < 0 || active->slot >= kMaxRecorders)
        return nullptr;
    return m_connections->Server(active->slot);
}

// Runs the action on the calling thread, in slot order, for entries marked connected that also
// have a server. The callers here use it to post messages, so they do not wait for a recorder.
void CMainDialog::ForEachConnectedServer(const std::function<void(CServer&)>& action) {
    if (!m_connections)
        return;
    for (int slot = 0; slot < kMaxRecorders; ++slot) {
        const RecorderEntry* entry = m_state.recorders[slot].load();
        if (!entry || !entry->connected)
            continue;
        if (CServer* server = m_connections->Server(slot))
            action(*server);
    }
}

// Once set, this clock is asked even if a recorder is connected; an empty function restores the
// recorder's own.
void CMainDialog::SetRecorderClockForTests(RecorderClock clock) {
    m_recorderClock = std::move(clock);
}

// The opener must not be empty, because OnHelpIndex calls it without a test.
void CMainDialog::SetHelpOpenerForTests(std::function<bool(const QUrl&)> opener) {
    m_helpOpener = std::move(opener);
}

void CMainDialog::ConnectModeControls() {
    // Dragging the slider reaches the label through this signal. OnSpeedChanged only rewrites the
    // label, so it does no harm when the IDC_SPEED command calls it as well.
    if (auto* speed = qobject_cast<QSlider*>(Control(IDC_SPEED)))
        connect(speed, &QSlider::valueChanged, this, [this] { OnSpeedChanged(); });
}
