// The splash, the "Connecting" progress and the About box, alone and as the main window uses them.
#include "ClientArtwork.h"
#include "ShellTemplates.h"
#include "app/CAboutDlg.h"
#include "app/CDialogLoginProgress.h"
#include "app/CDialogSplash.h"
#include "app/CMainDialog.h"
#include "app/CSplashThread.h"
#include "app/MainMenu.h"
#include "app/MessagePosting.h"
#include "app/ProgramFolder.h"
#include "controls/CMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(SplashThread, StepsTravelThroughTheThreadAndStopAtAFullBar) {
    CSplashThread splash(IDB_SPLASH);
    ASSERT_TRUE(splash.Start());
    ASSERT_NE(splash.Window(), nullptr);
    EXPECT_TRUE(splash.isRunning());
    EXPECT_TRUE(splash.Window()->isVisible());

    const std::pair<int, int> steps[] = {{10, 10}, {0, 10}, {-5, 10}, {30, 40}, {70, 100}, {10, 100}};
    for (const auto& [count, position] : steps) {
        PostToThread(&splash, WM_SPLASH_PROGRESS, static_cast<std::uint32_t>(count));
        splash.Pump();
        EXPECT_EQ(splash.Window()->Position(), position) << "after a step of " << count;
    }
    EXPECT_EQ(splash.CloseSplash(), 100);
    EXPECT_EQ(splash.Window(), nullptr);
    EXPECT_FALSE(splash.isRunning());
}

TEST(SplashThread, StepsPostedJustBeforeTheCloseStillCount) {
    CSplashThread splash(IDB_SPLASH);
    ASSERT_TRUE(splash.Start());
    for (int i = 0; i < 10; ++i)
        PostToThread(&splash, WM_SPLASH_PROGRESS, 10);
    EXPECT_EQ(splash.CloseSplash(), 100);
}

TEST(SplashWindow, RefusesToCloseUntilAllowed) {
    CDialogSplash splash;
    splash.show();
    EXPECT_EQ(splash.StatusText(), QStringLiteral("Starting..."));
    EXPECT_EQ(splash.Get<QProgressBar>(IDC_SPLASH_PROGRESS)->maximum(), 100);
    splash.close();
    QTest::keyClick(&splash, Qt::Key_Escape);
    splash.reject();
    EXPECT_TRUE(splash.isVisible());
    splash.AllowClose();
    splash.close();
    EXPECT_FALSE(splash.isVisible());
}

TEST(LoginProgressDialog, TwoStepsFillTheBarAndMoreLeaveItFull) {
    CDialogLoginProgress dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Connecting"));
    const int expected[] = {5, 10, 10, 10, 10, 10};
    for (int position : expected) {
        dialog.StepIt();
        EXPECT_EQ(dialog.Position(), position);
    }
}

// A started main window in a program folder of its own, message boxes answered.
class MainWindowShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ProgramFolder::SetForTests(folder.path());
        CMessageBox::SetResponderForTests([](const QString&, const QString&) { return QMessageBox::No; });
        dialog = std::make_unique<CMainDialog>(state);
    }
    void TearDown() override {
        dialog.reset();
        CMessageBox::SetResponderForTests({});
        ProgramFolder::SetForTests(QString());
    }
    void Start() {
        ASSERT_TRUE(dialog->OnInitDialog());
        dialog->show();
        QCoreApplication::processEvents();
    }
    // Runs a check on the main window's queue, after what was posted before it.
    void Queue(std::function<void()> check) {
        QMetaObject::invokeMethod(dialog.get(), std::move(check), Qt::QueuedConnection);
    }

    QTemporaryDir folder;
    SharedState state;
    std::unique_ptr<CMainDialog> dialog;
};

// Watches the splash go away: its bar then, and whether the main window was already shown.
class SplashWatcher : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Hide && watched->objectName() == QLatin1String("Splash")) {
            if (auto* splash = qobject_cast<CDialogSplash*>(watched)) {
                ++hidden;
                position = splash->Position();
                mainShown = main && main->isVisible();
            }
        }
        return false;
    }
    QWidget* main = nullptr;
    int hidden = 0;
    int position = -1;
    bool mainShown = true;
};

TEST_F(MainWindowShellTest, SplashBarIsFullWhenTheMainWindowShows) {
    SplashWatcher watcher;
    watcher.main = dialog.get();
    qApp->installEventFilter(&watcher);
    Start();
    qApp->removeEventFilter(&watcher);
    EXPECT_EQ(watcher.hidden, 1);
    EXPECT_EQ(watcher.position, 100);
    EXPECT_FALSE(watcher.mainShown);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<CDialogSplash*>(w), nullptr) << "the splash window is gone";
}

TEST_F(MainWindowShellTest, LoginProgressStepsAndCloseWithoutADialogDoNothing) {
    Start();
    PostToWindow(dialog.get(), WM_LOGIN_PROGRESS_STEP);
    PostToWindow(dialog.get(), WM_LOGIN_PROGRESS_CLOSE);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->LoginProgress(), nullptr);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(MainWindowShellTest, LoginProgressRunsModallyWhileTheWindowsMessagesKeepComing) {
    Start();
    int afterTwo = -1, afterSix = -1;
    QString modalTitle;
    Qt::WindowModality modality = Qt::NonModal;
    bool ended = false;
    PostToWindow(dialog.get(), WM_LOGIN_PROGRESS_OPEN);
    PostToWindow(dialog.get(), WM_LOGIN_PROGRESS_OPEN); // a second open while one is shown is ignored
    for (int i = 0; i < 2; ++i)
        PostToWindow(dialog.get(), WM_LOGIN_PROGRESS_STEP);
    Queue([&] {
        afterTwo = dialog->LoginProgress() ? dialog->LoginProgress()->Position() : -1;
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modalTitle = modal->windowTitle();
            modality = modal->windowModality();
        }
    });
    for (int i = 0; i < 4; ++i)
        PostToWindow(dialog.get(), WM_LOGIN_PROGRESS_STEP);
    Queue([&] { afterSix = dialog->LoginProgress() ? dialog->LoginProgress()->Position() : -1; });
    PostToWindow(dialog.get(), WM_LOGIN_PROGRESS_CLOSE);
    // A hang guard: should the close never arrive, end the modal run from outside.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (auto* shown = dialog->LoginProgress())
            shown->reject();
    });
    guard.start(10000);
    Queue([&] { ended = true; });
    QCoreApplication::sendPostedEvents(dialog.get());
    QTRY_VERIFY_WITH_TIMEOUT(ended, 10000);

    EXPECT_EQ(afterTwo, 10);
    EXPECT_EQ(afterSix, 10);
    EXPECT_EQ(modalTitle, QStringLiteral("Connecting"));
    EXPECT_EQ(modality, Qt::ApplicationModal);
    EXPECT_EQ(dialog->LoginProgress(), nullptr);
}

TEST_F(MainWindowShellTest, AboutBoxOpensAtTheVideoAreaAndClosesOnIAccept) {
    Start();
    QString caption, version, build, licence;
    QPoint at;
    bool updateHidden = false;
    // The box is modal: look at it and answer it from the event loop it runs.
    QTimer look;
    look.setSingleShot(true);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
        if (!about)
            return;
        caption = about->windowTitle();
        version = about->Get<QLabel>(IDC_ABOUT_VERSION)->text();
        build = about->Get<QLabel>(IDC_ABOUT_BUILD)->text();
        licence = about->Get<QTextEdit>(IDC_ABOUT_LICENCE)->toPlainText();
        updateHidden = about->Get<QAbstractButton>(IDC_ABOUT_UPDATE)->isHidden();
        at = about->pos();
        QTest::mouseClick(about->Get<QAbstractButton>(IDC_ABOUT_ACCEPT), Qt::LeftButton);
    });
    look.start(0);
    dialog->OnCommand(ID_HELP_ABOUT); // returns when the box has closed
    EXPECT_EQ(caption, QStringLiteral("About Ubo Remote Version 2.0"));
    EXPECT_EQ(version, QStringLiteral("Ubo Remote Version 2.0"));
    EXPECT_EQ(build, QStringLiteral("Build: 2.0  (09.30.2008)"));
    EXPECT_TRUE(licence.contains(QStringLiteral("LICENCE AGREEMENT")));
    EXPECT_TRUE(updateHidden);
    EXPECT_EQ(at, QPoint(dialog->LiveVideoArea().left, dialog->LiveVideoArea().top));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
