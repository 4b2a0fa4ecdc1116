#include "app/CMainDialog.h"

#include "ClientBitmaps.h"
#include "ClientStrings.h"
#include "ClientTemplates.h"
#include "MainToolbarButtons.h"
#include "app/CMainMenuBar.h"
#include "app/CMainStatusBar.h"
#include "app/CMessageThread.h"
#include "app/CSplashThread.h"
#include "app/CVideoAreaWidget.h"
#include "app/MessagePosting.h"
#include "app/ProgramFolder.h"
#include "backup/BackupCommands.h"
#include "backup/SnapshotCommands.h"
#include "connection/CConnectionManager.h"
#include "connection/CConnectionTabCtrl.h"
#include "connection/CServer.h"
#include "connection/CServerList.h"
#include "connection/CServerListUi.h"
#include "connection/ConnectionMenus.h"
#include "connection/ConnectionReports.h"
#include "controls/CColorStatic.h"
#include "controls/CGroupFrame.h"
#include "controls/CHoverButton.h"
#include "controls/CMessageBox.h"
#include "controls/CSliderCtrlEx.h"
#include "controls/ClientControlFactory.h"
#include "credentials/CredentialStore.h"
#include "logs/LogViewerCommands.h"
#include "ptzaudio/CDialogLeftControl.h"
#include "search/SearchView.h"
#include "setup/SetupCommands.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QSlider>
#include <QThread>

namespace {
constexpr int kClockPeriodMs = 1000;

WinRect ToWinRect(const QRect& r) {
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// The frames that carry the toolbar's and the left panel's controls.
constexpr int kGroupFrames[] = {IDC_TOOLBAR_GROUP_MODES, IDC_TOOLBAR_GROUP_TOOLS, IDC_PLAYBACK_AREA,
                                IDC_CALENDAR_AREA,       IDC_SEARCH_TOOLS_AREA,   IDC_LEFT_PANEL_AREA};

constexpr int kToolbarButtons[] = {IDC_LIVE_MODE,   IDC_SEARCH_MODE, IDC_SETUP,        IDC_EXIT,
                                   IDC_LIVE_SAVING, IDC_DIVISION4,   IDC_DIVISION9,    IDC_DIVISION16,
                                   IDC_FULLSCREEN,  IDC_PLAY_LEFT2,  IDC_PLAY_LEFT,    IDC_PLAY_STOP,
                                   IDC_PLAY_RIGHT,  IDC_PLAY_RIGHT2, IDC_SPEED,        IDC_SEARCH_TIME,
                                   IDC_BACKUP,      IDC_LOG_VIEWER,  IDC_PRINT_SCREEN, IDC_REFRESH};
} // namespace

CMainDialog::CMainDialog(SharedState& state, ICredentialStore* credentials, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_state(state), m_credentials(credentials) {
    if (!m_credentials) {
        m_ownCredentials = std::make_unique<KeychainCredentialStore>(QStringLiteral("Ubo Remote"));
        m_credentials = m_ownCredentials.get();
    }
    setObjectName(QStringLiteral("UBO_REMOTE"));
    InstallMessageMap();
}

CMainDialog::~CMainDialog() {
    // A window destroyed without the exit question still ends its threads in order.
    if (!m_shutDown)
        ShutDown();
}

void CMainDialog::InstallMessageMap() {
    InstallModeMessages();
    InstallLogMessages();
    m_messages.On(WM_DIVISION_CONTEXT_MENU, [this](AppMessage& m) {
        OnDivisionContextMenu(static_cast<int>(m.WParam()), *m.LParamAs<const WinPoint>());
    });
    m_messages.On(WM_CHILD_ESCAPE, [this](AppMessage&) { OnCancel(); });
    m_messages.On(WM_DISPLAY_INIT_FAILED, [this](AppMessage&) { OnDisplayInitFailed(); });
    m_messages.On(WM_AUDIO_PLAYOUT, [this](AppMessage& m) {
        if (auto frame = m.TakePayload<std::vector<std::uint8_t>>(); frame && m_connectionTabs)
            m_connectionTabs->AudioPage()->Play(*frame);
    });
    // Connection reports go to the connection manager, which turns them into what the operator reads.
    for (unsigned id :
         {unsigned(WM_CONNECT_FAILED), unsigned(WM_CONNECTION_CHANGED), unsigned(WM_DVR_NOTIFY)})
        m_messages.On(id, [this](AppMessage& m) {
            // The recorder library's backup events are the backups' own.
            if (const RecorderNotice* notice = m.PeekPayload<RecorderNotice>();
                notice && m_backup && m.Id() == WM_DVR_NOTIFY &&
                m_backup->OnNotice(static_cast<unsigned>(m.WParam()), m.LParam(), *notice))
                return;
            if (m_connections)
                m_connections->event(&m);
        });
    for (unsigned id : BackupCommands::kMessages)
        m_messages.On(id, [this](AppMessage& m) {
            if (m_backup)
                m_backup->event(&m);
        });
    // The manager refuses a second Connect while the "Connecting" dialog is up.
    m_messages.On(WM_LOGIN_PROGRESS_OPEN, [this](AppMessage&) {
        if (m_connections)
            m_connections->SetConnecting(true);
        OnLoginProgressOpen();
    });
    m_messages.On(WM_LOGIN_PROGRESS_STEP, [this](AppMessage&) { OnLoginProgressStep(); });
    m_messages.On(WM_LOGIN_PROGRESS_CLOSE, [this](AppMessage&) {
        if (m_connections)
            m_connections->SetConnecting(false);
        OnLoginProgressClose();
    });
}

bool CMainDialog::event(QEvent* e) {
    // The map first: it announces a posted event's hand-over before anything reads the event.
    if (m_messages.Dispatch(e, *this))
        return true;
    if (e->type() == QEvent::WindowActivate)
        PostDisplayRedraw();
    return QWidget::event(e);
}

void CMainDialog::LoadConfiguration() {
    const QString folder = ProgramFolder::Configuration();
    const LocalSettingsLoad settings = LoadLocalSettings(LocalSettingsPath(folder));
    m_localSettings = settings.settings;
    m_state.ApplyLocalSettings(m_localSettings);

    m_serverListUi = std::make_unique<CServerListUi>(this);
    m_serverList = std::make_unique<CServerList>(m_state, m_credentials, *m_serverListUi);
    m_serverList->Load(folder, settings.serverFormat);
    m_connections = std::make_unique<CConnectionManager>(m_state, *this, this);
}

void CMainDialog::ReportStartupProgress(int steps) {
    PostToThread(m_splash, WM_SPLASH_PROGRESS, static_cast<std::uint32_t>(steps));
    if (m_splash)
        m_splash->Pump();
}

void CMainDialog::BuildControls() {
    resize(kWidth, kHeight);
    m_menuBar = new CMainMenuBar(this);
    m_menuBar->setGeometry(0, 0, kWidth, kMenuBarHeight);
    connect(m_menuBar, &CMainMenuBar::commandTriggered, this, &CMainDialog::OnCommand);

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("clientArea"));
    m_client->setGeometry(0, kMenuBarHeight, kWidth, kHeight - kMenuBarHeight);
    m_client->installEventFilter(this);

    TemplateBuilder builder;
    builder.SetBitmapLoader(&ClientBitmaps::Load);
    builder.SetFactory(&ClientControlFactory::Create);
    m_controls = builder.Build(kMainDialogTemplate, m_client);

    for (int id : kToolbarButtons) {
        if (auto* button = qobject_cast<QAbstractButton*>(Control(id))) {
            button->setCheckable(true);
            button->setFocusPolicy(Qt::TabFocus);
            connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
        }
    }
    // A frame painted over the search video would leave a hole in the picture until the display
    // draws again.
    for (int id : kGroupFrames)
        if (auto* frame = m_controls.Get<CGroupFrame>(id))
            frame->SetPaintHook([this] {
                if (m_state.Mode() == ViewMode::Search)
                    PostToDisplay(WM_DISPLAY_REFRESH, 0, 0);
            });
    // The strip stays behind the buttons drawn on it.
    Control(IDC_TOOLBAR_STRIP)->lower();
    Control(IDC_VIDEO_BACKGROUND)->lower();
    Control(IDC_LEFT_PANEL_BACKGROUND)->lower();
}

void CMainDialog::PlaceWindow() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect screenRect = screen->geometry();
    m_screenWidth = screenRect.width();
    m_screenHeight = screenRect.height();
    if (m_screenWidth == kWidth && m_screenHeight == kHeight)
        move(screenRect.topLeft());
    else
        move(screenRect.center() - QPoint(kWidth / 2, kHeight / 2));
}

void CMainDialog::ReadLayoutRectangles() {
    const auto screenRect = [this](int id) {
        const QRect r = Control(id)->geometry();
        return ToWinRect(QRect(m_client->mapToGlobal(r.topLeft()), r.size()));
    };
    m_state.windowOrigin = ToWinRect(geometry());
    m_liveVideoArea = screenRect(IDC_LIVE_VIDEO_AREA);
    m_searchVideoArea = screenRect(IDC_SEARCH_VIDEO_AREA);
    // The client area starts below the menu bar, so its coordinates are the window's less 20.
    m_toolbarStrip = Control(IDC_TOOLBAR_STRIP)->geometry().adjusted(0, 0, -4, 0);
    m_leftPanelArea = Control(IDC_LEFT_PANEL_AREA)->geometry().adjusted(0, 0, -4, 0);
    m_toolbarGroup = Control(IDC_TOOLBAR_GROUP_TOOLS)->geometry();
    m_timeBarArea = Control(IDC_TIME_BAR_AREA)->geometry();

    if (m_screenWidth == kWidth && m_screenHeight == kHeight) {
        // Flush against the screen's top there is room to drop the video below the strip.
        const int stripBottom = m_client->mapToGlobal(QPoint(0, m_toolbarStrip.bottom() + 1)).y();
        const int liveHeight = m_liveVideoArea.Height();
        m_liveVideoArea.top = stripBottom + 20;
        m_liveVideoArea.bottom = m_liveVideoArea.top + liveHeight;
        const int searchWidth = m_searchVideoArea.Width();
        const int searchHeight = m_searchVideoArea.Height();
        m_searchVideoArea.top = stripBottom + 30;
        m_searchVideoArea.bottom = m_searchVideoArea.top + searchHeight;
        m_searchVideoArea.left = m_liveVideoArea.left + 10;
        m_searchVideoArea.right = m_searchVideoArea.left + searchWidth;
    }

    const QPoint liveTopLeft = m_client->mapFromGlobal(QPoint(m_liveVideoArea.left, m_liveVideoArea.top));
    m_bottomStrip = QRect(QPoint(m_leftPanelArea.left() - 2, m_leftPanelArea.bottom() + 1 + 14),
                          QPoint(liveTopLeft.x() + m_liveVideoArea.Width() + 2 - 1, kHeight - 1));
}

bool CMainDialog::OnInitDialog() {
    StartSplash();
    m_state.mainWindow = this;
    BuildControls();
    m_state.SetMode(ViewMode::Idle);
    ReportStartupProgress(10);

    const QColor toolbarGrey(0x53, 0x58, 0x5e);
    if (auto* caption = m_controls.Get<CColorStatic>(IDC_SEARCH_TIME_CAPTION))
        caption->SetBkColor(QColor(0xbb, 0xbd, 0xbf));
    for (int id : {IDC_SPEED_CAPTION, IDC_SPEED_VALUE}) {
        if (auto* label = m_controls.Get<CColorStatic>(id)) {
            label->SetBkColor(toolbarGrey);
            // Black would be unreadable on the dark toolbar.
            label->SetTextColor(Qt::white);
        }
    }
    if (auto* speed = m_controls.Get<CSliderCtrlEx>(IDC_SPEED))
        speed->SetBkColor(toolbarGrey);

    for (auto& entry : m_state.recorders)
        entry = nullptr;
    if (auto* speed = qobject_cast<QSlider*>(Control(IDC_SPEED)))
        speed->setRange(1, 7);
    m_state.SetMode(ViewMode::Idle);
    m_state.SetPreviousMode(ViewMode::Idle);

    const QIcon icon = ClientBitmaps::LoadIcon(IDI_MAIN_ICON);
    setWindowIcon(icon);
    QApplication::setWindowIcon(icon);

    QDir().mkpath(ProgramFolder::Configuration());
    LoadConfiguration();

    for (const MainToolbarButton& b : MainToolbarButtons()) {
        if (auto* button = m_controls.Get<CHoverButton>(b.controlId)) {
            button->LoadStripBitmap(b.strip);
            button->SetToolTipText(ClientStrings::Load(b.toolTip), true);
        }
    }
    SetLatched(IDC_DIVISION16, true);
    ReportStartupProgress(10);

    m_statusBar = new CMainStatusBar(kWidth, m_client);
    m_statusBar->setGeometry(0, m_client->height() - CMainStatusBar::kHeight, kWidth,
                             CMainStatusBar::kHeight);
    m_statusBar->SetPaneText(0, ClientStrings::Load(IDS_DISCONNECTED));
    m_statusBar->SetPaneText(1, QString());
    connect(&m_clock, &QTimer::timeout, this, &CMainDialog::OnClockTick);
    connect(&m_redraw, &QTimer::timeout, this, [this] { PostToDisplay(WM_DISPLAY_REDRAW_PAUSED, 0, 0); });
    m_clock.start(kClockPeriodMs);
    OnClockTick();
    ReportStartupProgress(10);

    m_state.connectedCount = 0;
    m_state.selectedRecorder = nullptr;
    m_state.lastHitDivision = -1;
    m_lastRightClickedDivision = -1;
    m_closing = false;
    m_displayAvailable = true;

    PlaceWindow();
    ReadLayoutRectangles();
    ReportStartupProgress(20);

    m_state.ResetDivisions();
    m_videoArea = new CVideoAreaWidget(m_client, m_state);
    m_videoArea->setObjectName(QStringLiteral("videoArea"));
    const QPoint liveTopLeft = m_client->mapFromGlobal(QPoint(m_liveVideoArea.left, m_liveVideoArea.top));
    m_videoArea->setGeometry(QRect(liveTopLeft, QSize(m_liveVideoArea.Width(), m_liveVideoArea.Height())));
    m_videoArea->SetMouseHandler([this](HitKind kind, QPoint p) { OnDivisionMouse(kind, p); });
    m_statusBar->raise();

    ConnectionPanelHooks hooks;
    hooks.command = [this](int id) { OnCommand(id); };
    hooks.dragOver = [this](WinPoint p) { OnDivisionMouse(HitKind::DragOver, QPoint(p.x, p.y)); };
    hooks.invalidateVideo = [this] { m_videoArea->update(); };
    hooks.statusText = [this](const QString& text) { m_statusBar->SetPaneText(0, text); };
    m_connectionTabs =
        new CConnectionTabCtrl(m_state, *m_serverList, *m_connections, std::move(hooks), m_client);
    m_connectionTabs->setObjectName(QStringLiteral("connectionTabs"));
    m_connectionTabs->AudioPage()->SetHintText(
        [this](const QString& text) { m_statusBar->SetPaneText(1, text); });
    CreateSearchView();
    CreateBackupCommands();
    CreateLogViewerCommands();
    CreateLocalFeatures();
    CreateSetupCommands();
    m_connectionTabs->setGeometry(m_leftPanelArea);
    CreateLeftControl();
    m_serverList->changed = [this] { ConnectionPanel()->Sync(); };
    m_connections->SetTreeMarker(ConnectionPanel());
    ReportStartupProgress(20);

    ConnectModeControls();
    // The value label shows the slider's speed from the start, not its template placeholder.
    OnSpeedChanged();
    ApplyMode();
    ReportStartupProgress(20);

    setWindowTitle(ClientStrings::Load(IDS_APP_TITLE));
    // Escape is the dialog's cancel request wherever the focus is.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &CMainDialog::OnCancel);
    // F1, the help key, opens the same help as the menu's Help Index.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this, [this] { OnCommand(ID_HELP_INDEX); });
    ReportStartupProgress(10);
    CloseSplash();
    return true;
}

void CMainDialog::CreateSearchView() {
    SearchViewHooks hooks;
    hooks.server = [this] { return ActiveServer(); };
    hooks.pickerTime = [this] {
        const auto* picker = qobject_cast<QDateTimeEdit*>(Control(IDC_SEARCH_TIME));
        return picker ? picker->time() : QTime(0, 0);
    };
    hooks.setPicker = [this](const QDateTime& at) {
        if (auto* picker = qobject_cast<QDateTimeEdit*>(Control(IDC_SEARCH_TIME)))
            picker->setDateTime(at);
    };
    hooks.setPlaybackEnabled = [this](bool enabled) { SetControlEnabled(IDC_PLAYBACK_AREA, enabled); };
    hooks.logFailed = [this] {
        ReturnToLive();
        CMessageBox::Show(this,
                          QStringLiteral("Disconnect server after 20 seconds,\nbecause backup error!!!"),
                          SharedState::AppTitle(), QMessageBox::Ok, QMessageBox::Warning);
    };
    m_searchView = new SearchView(m_client, this, Control(IDC_CALENDAR_AREA)->geometry(), m_timeBarArea,
                                  std::move(hooks));
}

void CMainDialog::CreateBackupCommands() {
    BackupHooks hooks;
    hooks.server = [this](int slot) { return m_connections ? m_connections->Server(slot) : nullptr; };
    hooks.savedFolder = [this] { return SavingFolderOf(m_localSettings); };
    hooks.saveFolder = [this](const QString& folder) {
        SetSavingFolder(m_localSettings, folder);
        SaveLocalSettings(LocalSettingsPath(ProgramFolder::Configuration()), m_localSettings);
    };
    hooks.searchTime = [this] { return m_searchView->SearchTime(); };
    hooks.setHint = [this](const QString& text) { m_statusBar->SetPaneText(1, text); };
    hooks.setPendingReason = [this](int slot, const QString& reason) {
        m_connections->SetPendingReason(slot, reason);
    };
    hooks.disconnectSlot = [this](int slot) { m_connections->DisconnectSlot(slot); };
    m_backup = new BackupCommands(m_state, this, std::move(hooks));
}

void CMainDialog::CreateLeftControl() {
    LeftControlHooks hooks;
    hooks.send = [this](const PtzCommand& c) {
        if (CServer* server = m_connections ? m_connections->Server(c.recorderSlot) : nullptr)
            server->RequestPtz(c.handle, c.camera, c.command, c.value, c.value2);
    };
    hooks.focusLiveButton = [this] { Control(IDC_LIVE_MODE)->setFocus(); };
    m_leftControl = new CDialogLeftControl(m_state, m_connectionTabs, std::move(hooks), m_client);
    m_leftControl->Place(m_leftPanelArea);
}

void CMainDialog::OnCommand(int id) {
    // A running live backup asks before its recorder is disconnected.
    if ((id == ID_CONNECTION_DISCONNECT || id == ID_CONNECTION_DISCONNECT_ALL) && m_backup &&
        !m_backup->ConfirmDisconnect())
        return;
    if (m_connectionTabs && ConnectionPanel()->HandleCommand(id))
        return;
    switch (id) {
    case IDC_LIVE_SAVING:
    case IDC_BACKUP:
        SetLatched(id, false);
        if (id == IDC_LIVE_SAVING && m_state.Mode() != ViewMode::Search)
            m_backup->OnLiveBackup();
        else if (m_state.Mode() == ViewMode::Search)
            m_backup->OnSearchBackup();
        break;
    case IDC_EXIT:
    case ID_FILE_EXIT:
        OnExit();
        break;
    case IDC_DIVISION1:
    case ID_VIEW_DIVISION1:
        OnDivisionCommand(1);
        break;
    case IDC_DIVISION4:
    case ID_VIEW_DIVISION4:
        OnDivisionCommand(4);
        break;
    case IDC_DIVISION9:
    case ID_VIEW_DIVISION9:
        OnDivisionCommand(9);
        break;
    case IDC_DIVISION16:
    case ID_VIEW_DIVISION16:
        OnDivisionCommand(16);
        break;
    case ID_CHANNEL_DISABLE:
        OnDisableDivision();
        break;
    case ID_HELP_ABOUT:
        OnAbout();
        break;
    case IDC_LOG_VIEWER:
        m_logViewer->Open();
        break;
    case IDC_PRINT_SCREEN:
        SetLatched(id, false);
        m_snapshots->TakeSnapshot();
        if (auto* search = Control(IDC_SEARCH_MODE))
            search->setFocus();
        break;
    default:
        if (OnModeCommand(id))
            break;
        // Buttons that act only in modes still to come keep their latch as it was.
        if (auto* button = qobject_cast<QAbstractButton*>(Control(id)))
            button->setChecked(false);
        break;
    }
}

void CMainDialog::OnExit() {
    const auto answer =
        CMessageBox::Show(this, ClientStrings::Load(IDS_CONFIRM_EXIT), QStringLiteral("Confirm Exit"),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::Question);
    if (auto* exit = qobject_cast<QAbstractButton*>(Control(IDC_EXIT)))
        exit->setChecked(false);
    if (answer != QMessageBox::Yes)
        return;
    m_closing = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ShutDown();
    QApplication::restoreOverrideCursor();
}

void CMainDialog::ShutDown() {
    if (m_shutDown)
        return;
    m_shutDown = true;
    if (m_logViewer)
        m_logViewer->Close();
    // A held setup lock goes back before the connections close.
    if (m_setup)
        m_setup->Leave();
    // Connected recorders are disconnected and their threads ended before the entries go.
    m_connections.reset();
    // Then the display: none can hand it a frame any more, and what it still draws reads the
    // active recorder's entry, so it ends before the entries go.
    EndDisplayThread();
    // The panel's items point at the entries; it goes before them.
    delete m_connectionTabs;
    m_connectionTabs = nullptr;
    // The list owns the entries; ending it frees them and empties the slots.
    if (m_serverList)
        m_serverList->changed = nullptr;
    m_serverList.reset();
    m_clock.stop();
    m_redraw.stop();
    emit finished();
    hide();
}

void CMainDialog::BringToFront() {
    showNormal();
    raise();
    activateWindow();
}

void CMainDialog::closeEvent(QCloseEvent* e) {
    // Closing the window from outside is the dialog's cancel request; only Exit ends the program.
    if (!m_shutDown) {
        e->ignore();
        OnCancel();
        return;
    }
    QWidget::closeEvent(e);
}

void CMainDialog::OnClockTick() {
    if (m_statusBar)
        m_statusBar->SetPaneText(2, FormatStatusClock(QDateTime::currentDateTime()));
}

void CMainDialog::OnDisplayInitFailed() {
    for (int id : kGroupFrames)
        SetControlEnabled(id, false);
    for (int id : kToolbarButtons)
        SetControlEnabled(id, false);
    if (m_connectionTabs)
        m_connectionTabs->setEnabled(false);
    SetControlEnabled(IDC_EXIT, true);
    SetControlEnabled(IDC_SETUP, true);
    m_displayAvailable = false;
    EndDisplayThread();
    update();
    CMessageBox::Show(this, ClientStrings::Load(IDS_DIRECTX_FAILED), SharedState::AppTitle(), QMessageBox::Ok,
                      QMessageBox::Critical);
}

bool CMainDialog::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_client && e->type() == QEvent::Paint)
        PostDisplayRedraw();
    if (watched == m_client && e->type() == QEvent::Paint && m_state.Mode() != ViewMode::FullScreen) {
        PaintBottomStrip(m_client);
        return false;
    }
    return QWidget::eventFilter(watched, e);
}

void CMainDialog::PaintBottomStrip(QWidget* target) {
    QPainter painter(target);
    painter.setPen(QColor(0xc0, 0xc0, 0xc0));
    painter.setBrush(Qt::black);
    painter.drawRect(m_bottomStrip.adjusted(0, 0, -1, -1));
}

void CMainDialog::SetLatched(int controlId, bool latched) {
    if (auto* button = qobject_cast<QAbstractButton*>(Control(controlId)))
        button->setChecked(latched);
}

void CMainDialog::SetControlEnabled(int controlId, bool enabled) {
    if (auto* frame = m_controls.Get<CGroupFrame>(controlId))
        frame->SetGroupEnabled(enabled);
    else if (QWidget* w = Control(controlId))
        w->setEnabled(enabled);
}

void CMainDialog::MarkTreeItem(TreeItemHandle item, bool shown) {
    if (m_connectionTabs)
        ConnectionPanel()->MarkTreeItem(item, shown);
}

CDialogConnectionControl* CMainDialog::ConnectionPanel() const {
    return m_connectionTabs ? m_connectionTabs->ServerPage() : nullptr;
}
