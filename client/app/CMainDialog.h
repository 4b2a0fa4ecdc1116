#pragma once

#include "app/MessageMap.h"
#include "app/SharedState.h"
#include "connection/IConnectionHost.h"
#include "connection/SearchPlayRequest.h"
#include "controls/WaitCursor.h"
#include "dialogs/TemplateBuilder.h"
#include "settings/LocalSettings.h"

#include <QDesktopServices>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class CConnectionManager;
class CDialogLoginProgress;
class CMainMenuBar;
class CServer;
class CServerList;
class CConnectionTabCtrl;
class CDialogConnectionControl;
class CServerListUi;
class ICredentialStore;
class CMainStatusBar;
class CMessageThread;
class CDirectXDisplay;
class MessagePayload;
class CSplashThread;
class CVideoAreaWidget;
class LogViewerCommands;
class SearchView;
class BackupCommands;
class CRGBDisplayThread;
class CGlobalSetupPage;
class SnapshotCommands;
class CDialogLeftControl;
class SetupCommands;
enum class HitKind : int;

// The main window: the toolbar strip with its buttons, the video area with its divisions, the
// left panel, the menu bar with the mode title and the three-pane status bar, 1024 x 768 pixels
// without a caption. It owns every panel and worker thread of the client for the life of the
// process. Division commands and clicks live in CMainDialogDivisions.cpp.
class CMainDialog : public QWidget, private ITreeMarker, public IConnectionHost {
    Q_OBJECT
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;
    static constexpr int kMenuBarHeight = 20;

    // Recorder passwords go to the credential store given, or to the desktop keyring.
    explicit CMainDialog(SharedState& state, ICredentialStore* credentials = nullptr,
                         QWidget* parent = nullptr);
    ~CMainDialog() override;

    // Builds the window; the window is shown by the caller once this returns.
    bool OnInitDialog();

    // Validates and performs a change of view mode; true when the mode changed (CMainDialogModes.cpp).
    bool SwitchMode(ViewMode mode);
    void ApplyMode();
    void EnableRecorderControls();
    void ApplyAccountGroup(int accountGroup);
    // Search playback: pause (stop the stream, keep the picture) and play from the picker's time;
    // StartPlayback is false when nothing was asked of the recorder.
    void PausePlayback();
    bool StartPlayback(int direction);
    // The last search play request sent to the active recorder.
    const SearchPlayRequest& PlayRequest() const { return m_playRequest; }
    // The speed slider's value label.
    QString SpeedText() const;

    // The recorder's clock, which the active recorder's connection thread reads; tests without a
    // recorder answer in its place (the answer still arrives later, as the thread's would).
    using RecorderClock = std::function<int(int handle, _sDVR_DTIME* now)>;
    void SetRecorderClockForTests(RecorderClock clock);
    void SetHelpOpenerForTests(std::function<bool(const QUrl&)> opener);

    // Closes every connection, ends the worker threads and closes the window.
    void ShutDown();

    // A toolbar button or menu entry.
    void OnCommand(int id);

    // Brings the window to the front (a second start of the program asked for it).
    void BringToFront();

    CMainMenuBar* MenuBar() const { return m_menuBar; }
    CMainStatusBar* StatusBar() const { return m_statusBar; }
    CVideoAreaWidget* VideoArea() const { return m_videoArea; }
    CDirectXDisplay* DirectXDisplay() const { return m_directXDisplay; }
    CRGBDisplayThread* RgbDisplay() const { return m_rgbDisplay; }
    CGlobalSetupPage* SettingsPage() const { return m_settingsPage; }
    SnapshotCommands* Snapshots() const { return m_snapshots; }
    QWidget* Control(int id) const { return m_controls.Control(id); }
    QWidget* ClientArea() const { return m_client; }
    bool IsClosing() const { return m_closing; }
    bool IsDisplayAvailable() const { return m_displayAvailable; }
    WinRect LiveVideoArea() const { return m_liveVideoArea; }
    WinRect SearchVideoArea() const { return m_searchVideoArea; }
    QRect BottomStrip() const { return m_bottomStrip; }
    CServerList* ServerList() const { return m_serverList.get(); }
    CConnectionManager* Connections() const { return m_connections.get(); }
    SearchView* Search() const { return m_searchView; }
    BackupCommands* Backups() const { return m_backup; }
    LogViewerCommands* LogViewer() const { return m_logViewer; }
    CDialogLeftControl* LeftControl() const { return m_leftControl; }
    SetupCommands* Setup() const { return m_setup; }

    // Connection commands of the server list (CMainDialogConnections.cpp).
    void ConnectSlot(int slot);
    void DisconnectSlot(int slot);

    // IConnectionHost (CMainDialogConnections.cpp).
    void ReturnToLive() override;
    void SetPendingDisconnectReason(int slot, const QString& reason) override;
    void StopPlayback() override;
    void StartPacingRedraw(int periodMs) override;
    void ApplyActiveAccountGroup() override;
    void FailLiveBackup() override;
    void FailSearchBackup() override;
    void EnterIdle() override;
    void LeaveFullScreen() override;
    void DisableRecorderControls() override;
    void RepaintVideo() override;
    void MakeActive(RecorderEntry* entry) override;
    void ShowConnectionState(RecorderEntry* entry, bool connected) override;
    void CloseLoginProgress() override;
    void RestoreWindow() override;
    CConnectionTabCtrl* ConnectionTabs() const { return m_connectionTabs; }
    CDialogConnectionControl* ConnectionPanel() const;
    const LocalSettings& Settings() const { return m_localSettings; }
    // The "Connecting" dialog while a login shows it, else null.
    CDialogLoginProgress* LoginProgress() const { return m_loginProgress; }

signals:
    // The window's run has ended (after ShutDown); the process may end.
    void finished();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Start-up pieces.
    void BuildControls();
    void PlaceWindow();
    void ReadLayoutRectangles();
    void ReportStartupProgress(int steps);
    void LoadConfiguration();
    void InstallMessageMap();

    // The splash, the login progress and the About box (CMainDialogShell.cpp).
    void StartSplash();
    void CloseSplash();
    void OnLoginProgressOpen();
    void OnLoginProgressStep();
    void OnLoginProgressClose();
    void OnAbout();

    // Modes and their commands (CMainDialogModes.cpp).
    void InstallModeMessages();
    void ConnectModeControls();
    bool OnModeCommand(int id);
    void BeginMode(ViewMode previous, ViewMode mode);
    void ApplyIdle();
    void ApplyLive(ViewMode previous);
    void ApplyFullScreen();
    void ApplySearch();
    void FinishSearch(int clockResult, const _sDVR_DTIME& now);
    // The common end of every mode change.
    void EndMode();
    // Asks the active recorder for its clock; `reply` runs on this thread with the answer, unless
    // a newer question was asked meanwhile. The wait cursor shows until then.
    using ClockReply = std::function<void(int result, const _sDVR_DTIME& now)>;
    void ReadActiveClock(ClockReply reply);
    void ApplyRemoteSetup();
    void ApplyLocalSetup();
    void RestoreWindowLayout();
    // Enables the tools group without the controls that only a search may enable.
    void EnableToolsGroup();
    void LatchModeButton(int controlId);
    void OnActiveCommand();
    void OnSearchActiveCommand();
    void OnSetupModeCommand();
    void OnSpeedChanged();
    void OnPlaybackFrameTime(std::intptr_t packetAddress);
    // The calendar and the time bar shown (Search) or hidden; the connection panel makes room.
    void ShowSearchView(bool shown);
    void CreateSearchView();
    void CreateBackupCommands();
    // The log viewer's command and messages (CMainDialogLogs.cpp).
    void CreateLogViewerCommands();
    void InstallLogMessages();
    void CreateLeftControl();
    // Either display says when one live division fills the area: the PTZ group follows.
    void ShowPtzGroup(bool visible);
    // Remote setup's part of the window (CMainDialogSetup.cpp).
    void CreateSetupCommands();
    void OnHelpIndex();
    CServer* ActiveServer() const;
    void ForEachConnectedServer(const std::function<void(CServer&)>& action);

    // Commands.
    void OnExit();
    void OnCancel();
    void OnClockTick();
    void OnDisplayInitFailed();
    void RebuildMenu(bool busy);
    void PaintBottomStrip(QWidget* target);

    // Divisions (CMainDialogDivisions.cpp).
    void OnDivisionCommand(int count);
    void OnDivisionMouse(HitKind kind, QPoint globalPos);
    void OnDivisionContextMenu(int division, WinPoint point);
    void OnDisableDivision();
    void LatchDivisionButton(int count);

    // The display thread (CMainDialogDisplay.cpp).
    void PostToDisplay(unsigned id, std::uintptr_t wParam, std::intptr_t lParam,
                       std::unique_ptr<MessagePayload> payload = nullptr);
    void CreateDisplayThread();
    void EndDisplayThread();
    // Paint and activation: the display repaints what has no picture (or the paused search).
    void PostDisplayRedraw();
    // The selected recorder's camera titles and label, as the display draws them.
    void RefreshCameraTitles();
    // The areas the live and search divisions are laid out in: the ones the display draws into.
    WinRect LiveLayoutArea() const;
    WinRect SearchLayoutArea() const;
    // The display draws into `area` from now on, laid out for the current mode.
    void GiveDisplayArea(const WinRect& area, bool fullScreen = false);
    void ClearDisplayStores();
    // The RGB display paints a division the Disable command emptied.
    void PaintDivisionEmpty(int division);
    // The local settings page and snapshots (CMainDialogLocal.cpp).
    void CreateLocalFeatures();
    void ShowSettingsPage(bool shown);
    void OnLocalSettingsSaved(const LocalSettings& settings);

    void SetLatched(int controlId, bool latched);
    void SetControlEnabled(int controlId, bool enabled);

    // The division model marks the connection panel's camera items.
    void MarkTreeItem(TreeItemHandle item, bool shown) override;

    SharedState& m_state;
    MessageMap m_messages;

    QWidget* m_client = nullptr; // the client area below the menu bar
    CMainMenuBar* m_menuBar = nullptr;
    CMainStatusBar* m_statusBar = nullptr;
    CVideoAreaWidget* m_videoArea = nullptr;
    BuiltDialog m_controls;

    std::unique_ptr<ICredentialStore> m_ownCredentials;
    ICredentialStore* m_credentials = nullptr;
    std::unique_ptr<CServerListUi> m_serverListUi;
    std::unique_ptr<CServerList> m_serverList;
    std::unique_ptr<CConnectionManager> m_connections;
    SearchView* m_searchView = nullptr;          // a child of the client area
    BackupCommands* m_backup = nullptr;          // a child of the window
    CDialogLeftControl* m_leftControl = nullptr; // a child of the client area
    CConnectionTabCtrl* m_connectionTabs = nullptr;
    LocalSettings m_localSettings{};
    // The log viewer's command and its one viewer; a child of the window.
    LogViewerCommands* m_logViewer = nullptr;
    // Remote setup: its commands, container and record; a child of the window.
    SetupCommands* m_setup = nullptr;

    // The YUV display thread, or null.
    CDirectXDisplay* m_directXDisplay = nullptr;
    // The RGB display thread, or null; never both.
    CRGBDisplayThread* m_rgbDisplay = nullptr;
    CGlobalSetupPage* m_settingsPage = nullptr; // a child of the client area
    SnapshotCommands* m_snapshots = nullptr;    // a child of the window
    // The splash thread while start-up runs.
    CSplashThread* m_splash = nullptr;
    // The "Connecting" dialog while its modal run lasts.
    CDialogLoginProgress* m_loginProgress = nullptr;

    // Layout rectangles: video areas in screen coordinates, the rest in client coordinates.
    WinRect m_liveVideoArea;
    WinRect m_searchVideoArea;
    QRect m_toolbarGroup;
    QRect m_bottomStrip;
    QRect m_toolbarStrip;
    QRect m_leftPanelArea;
    QRect m_timeBarArea;

    bool m_closing = false;
    bool m_shutDown = false;
    bool m_fullScreenEntered = false;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    int m_lastRightClickedDivision = -1;
    bool m_displayAvailable = true;

    QTimer m_clock;  // timer 1001
    QTimer m_redraw; // timer 1002: redraws the stored search pictures

    SearchPlayRequest m_playRequest{};
    RecorderClock m_recorderClock; // tests only
    unsigned m_clockRequest = 0;
    std::optional<WaitCursor> m_clockWait;
    // The active recorder's zone pair as its clock last gave it.
    std::array<std::int32_t, 2> m_searchZone{0, 0};
    // Where playback heads (1 forward, 0 reverse, -1 after a pause) and the minute of the day the
    // picker last followed a frame to, -1 for none.
    int m_playDirection = -1;
    int m_lastPlaybackMinute = -1;
    std::function<bool(const QUrl&)> m_helpOpener = &QDesktopServices::openUrl;
};
