#include "ClientBitmaps.h"
#include "ClientTemplates.h"
#include "FakeCredentialStore.h"
#include "ServerListSeed.h"
#include "app/CMainDialog.h"
#include "app/CMainMenuBar.h"
#include "app/CMainStatusBar.h"
#include "app/CVideoAreaWidget.h"
#include "app/DivisionModel.h"
#include "app/FixedText.h"
#include "app/MessagePosting.h"
#include "app/ProgramFolder.h"
#include "connection/CConnectionTabCtrl.h"
#include "connection/CDialogConnectionControl.h"
#include "connection/CServerList.h"
#include "controls/CMessageBox.h"
#include "display/CDirectXDisplay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <cstring>
#include <gtest/gtest.h>

namespace {

struct Asked {
    QString text;
    QString caption;
};

// A started main window over a state of its own, in a program folder of its own, with message
// boxes answered by the test.
class MainDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ProgramFolder::SetForTests(folder.path());
        SeedServerList();
        CMessageBox::SetResponderForTests([this](const QString& text, const QString& caption) {
            asked.push_back({text, caption});
            return answer;
        });
        dialog = std::make_unique<CMainDialog>(state, &keyring);
        ASSERT_TRUE(dialog->OnInitDialog());
        dialog->show();
        QCoreApplication::processEvents();
    }

    void TearDown() override {
        dialog.reset();
        CMessageBox::SetResponderForTests({});
        ProgramFolder::SetForTests(QString());
    }

    // The operator has two recorders listed, their passwords in the keyring.
    void SeedServerList() {
        ASSERT_TRUE(::SeedServerList({{"North Gate", 6100}, {"Warehouse", 6101}}, keyring));
    }

    QAbstractButton* Button(int id) const { return qobject_cast<QAbstractButton*>(dialog->Control(id)); }

    void Settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // The display thread answers in its own time: waits (with a hang guard) until it has.
    template <class Condition> bool WaitFor(Condition done) {
        QElapsedTimer guard;
        guard.start();
        while (!done() && guard.elapsed() < 20000) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        return done();
    }

    // The local point of a division's centre in the video area widget.
    QPoint DivisionCentre(int division) const {
        const WinRect r = state.divisions[division].rect.Load();
        return dialog->VideoArea()->mapFromGlobal(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    }

    QTemporaryDir folder;
    SharedState state;
    FakeCredentialStore keyring;
    std::unique_ptr<CMainDialog> dialog;
    std::vector<Asked> asked;
    QMessageBox::StandardButton answer = QMessageBox::No;
};

TEST_F(MainDialogTest, StartsIdleWithItsPanesTitleAndSixteenEmptyDivisions) {
    EXPECT_EQ(dialog->size(), QSize(1024, 768));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Ubo Remote"));
    EXPECT_EQ(dialog->MenuBar()->Title(), QStringLiteral("Ubo Remote"));
    EXPECT_EQ(state.Mode(), ViewMode::Idle);

    CMainStatusBar* status = dialog->StatusBar();
    EXPECT_EQ(status->PaneText(0), QStringLiteral("Disconnected"));
    // The hint pane is empty, unless it says once that there is no sound here.
    EXPECT_TRUE(status->PaneText(1).isEmpty() || status->PaneText(1).startsWith(QStringLiteral("No sound")))
        << status->PaneText(1).toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}  \\d\\d:\\d\\d:\\d\\d$"))
                    .match(status->PaneText(2))
                    .hasMatch())
        << status->PaneText(2).toStdString();
    EXPECT_EQ(status->palette().color(QPalette::Window), QColor(0x53, 0x58, 0x5e));
    ASSERT_NE(dialog->DirectXDisplay(), nullptr);
    EXPECT_EQ(state.yuvDisplay.load(), dialog->DirectXDisplay());
    EXPECT_TRUE(dialog->DirectXDisplay()->isRunning());

    EXPECT_TRUE(Button(IDC_DIVISION16)->isChecked());
    EXPECT_FALSE(Button(IDC_DIVISION4)->isChecked());
    EXPECT_FALSE(Button(IDC_SEARCH_MODE)->isEnabled());
    EXPECT_TRUE(Button(IDC_EXIT)->isEnabled());
    EXPECT_TRUE(Button(IDC_SETUP)->isEnabled());

    EXPECT_EQ(state.liveDivisionCount.load(), 16);
    const WinRect area = dialog->LiveVideoArea();
    EXPECT_EQ(area.Width(), 848);
    EXPECT_EQ(area.Height(), 644);
    EXPECT_EQ(state.divisions[0].rect.Load().left, area.left);
    EXPECT_EQ(state.divisions[15].rect.Load().right, area.right);
    for (int d = 0; d < 16; ++d)
        EXPECT_EQ(state.divisions[d].assigned.load(), 0);

    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("Configuration/GlobalSetup.cfg"))));
    ASSERT_EQ(state.recorderCount.load(), 2);
    EXPECT_EQ(Field(state.recorders[1].load()->name), QStringLiteral("Warehouse"));
    EXPECT_EQ(Field(state.recorders[0].load()->password), QStringLiteral("1234"));
    ASSERT_NE(dialog->ConnectionPanel(), nullptr);
    QTreeWidgetItem* root = dialog->ConnectionPanel()->Root();
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(1)->text(0), QStringLiteral("Warehouse"));
    EXPECT_EQ(dialog->SpeedText(), QStringLiteral("1X"));
}

TEST_F(MainDialogTest, ExitAnsweredNoKeepsRunning) {
    QSignalSpy finished(dialog.get(), &CMainDialog::finished);
    answer = QMessageBox::No;
    QTest::mouseClick(Button(IDC_EXIT), Qt::LeftButton);
    Settle();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, QStringLiteral("Do you want to close Ubo Remote application?"));
    EXPECT_EQ(asked[0].caption, QStringLiteral("Confirm Exit"));
    EXPECT_FALSE(dialog->IsClosing());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(finished.count(), 0);
    EXPECT_FALSE(Button(IDC_EXIT)->isChecked());
}

TEST_F(MainDialogTest, ExitAnsweredYesShutsDownOnce) {
    QSignalSpy finished(dialog.get(), &CMainDialog::finished);
    ASSERT_EQ(state.recorderCount.load(), 2);
    answer = QMessageBox::Yes;
    dialog->OnCommand(ID_FILE_EXIT);
    Settle();
    EXPECT_TRUE(dialog->IsClosing());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(finished.count(), 1);
    for (int slot = 0; slot < 16; ++slot)
        EXPECT_EQ(state.recorders[slot].load(), nullptr) << slot;
    EXPECT_EQ(dialog->DirectXDisplay(), nullptr);
    EXPECT_EQ(state.yuvDisplay.load(), nullptr);
    EXPECT_EQ(state.recorderCount.load(), 0);
}

TEST_F(MainDialogTest, EnterAndEscapeLeaveTheWindowAsItWas) {
    auto* picker = qobject_cast<QDateTimeEdit*>(dialog->Control(IDC_SEARCH_TIME));
    ASSERT_NE(picker, nullptr);
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Return);
    QTest::keyClick(picker, Qt::Key_Escape);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    Settle();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(state.Mode(), ViewMode::Idle);
    EXPECT_TRUE(asked.empty());
}

TEST_F(MainDialogTest, DivisionButtonsInLiveMode) {
    dialog->SwitchMode(ViewMode::Live);
    QTest::mouseClick(Button(IDC_DIVISION9), Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return state.liveDivisionCount.load() == 9; }));
    EXPECT_TRUE(Button(IDC_DIVISION9)->isChecked());
    EXPECT_FALSE(Button(IDC_DIVISION16)->isChecked());
    // The last row reaches the bottom of the area.
    EXPECT_EQ(state.divisions[8].rect.Load().bottom, dialog->LiveVideoArea().bottom);

    dialog->OnCommand(ID_VIEW_DIVISION4);
    EXPECT_TRUE(WaitFor([&] { return state.liveDivisionCount.load() == 4; }));
    EXPECT_TRUE(Button(IDC_DIVISION4)->isChecked());
    EXPECT_FALSE(Button(IDC_DIVISION9)->isChecked());
}

TEST_F(MainDialogTest, PaintingInLiveModeHasTheDisplayFillTheEmptyDivisions) {
    CDirectXDisplay* display = dialog->DirectXDisplay();
    ASSERT_NE(display, nullptr);
    dialog->SwitchMode(ViewMode::Live);
    dialog->ClientArea()->repaint();
    const WinRect area = display->VideoArea();
    const WinRect first = state.divisions[0].rect.Load();
    // The window lays the divisions out over its whole area; the display's picture leaves the
    // top row to the window.
    const QRect division = QRect(first.left - area.left, first.top - area.top, first.Width(), first.Height())
                               .intersected(QRect(0, 0, area.Width(), area.Height()));
    const QImage noVideo = ClientBitmaps::LoadImage(IDB_NO_VIDEO)
                               .convertToFormat(QImage::Format_RGB32)
                               .scaled(division.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Smooth scaling may round a few pixels differently from one run to the next.
    const auto nearNoVideo = [&](const QImage& shown) {
        for (int y = 0; y < noVideo.height(); ++y)
            for (int x = 0; x < noVideo.width(); ++x) {
                const QRgb a = shown.pixel(x, y), b = noVideo.pixel(x, y);
                if (std::abs(qRed(a) - qRed(b)) > 3 || std::abs(qGreen(a) - qGreen(b)) > 3 ||
                    std::abs(qBlue(a) - qBlue(b)) > 3)
                    return false;
            }
        return true;
    };
    EXPECT_TRUE(WaitFor([&] { return nearNoVideo(display->Composition().copy(division)); }));
    // The video area shows it.
    const QPoint centre = DivisionCentre(0);
    EXPECT_TRUE(WaitFor([&] {
        const QImage shown = dialog->VideoArea()->grab().toImage();
        return shown.pixel(centre) == display->Composition().pixel(division.center());
    }));
}

TEST_F(MainDialogTest, LiveModeRefreshesTheSelectedRecordersCameraTitles) {
    RecorderEntry* north = state.recorders[0].load();
    ASSERT_NE(north, nullptr);
    north->cameraCount = 4;
    _sDVR_CAMERA_INFO info{};
    info.cameraCount = 4;
    std::strcpy(info.cameras[1].title, "Gate");
    state.cameraInfo.Set(0, info);
    state.selectedRecorder = north;
    dialog->SwitchMode(ViewMode::Live);
    EXPECT_EQ(state.channelLabels.Live(1).title, QStringLiteral("Gate"));
    EXPECT_EQ(state.channelLabels.Live(1).label, QStringLiteral("Server:North Gate"));
    state.selectedRecorder = nullptr;
}

TEST_F(MainDialogTest, NineAndSixteenDoNothingOutsideLiveMode) {
    QTest::mouseClick(Button(IDC_DIVISION9), Qt::LeftButton);
    Settle();
    EXPECT_EQ(state.liveDivisionCount.load(), 16);
    EXPECT_FALSE(Button(IDC_DIVISION9)->isChecked());
    EXPECT_TRUE(Button(IDC_DIVISION16)->isChecked());
}

TEST_F(MainDialogTest, RightClickOnAShownCameraOffersDisable) {
    dialog->SwitchMode(ViewMode::Live);
    CameraNode node;
    node.slot = 5;
    state.cameraNodes[5] = &node;
    const WinRect r = state.divisions[6].rect.Load();
    struct NoMarks : ITreeMarker {
        void MarkTreeItem(TreeItemHandle, bool) override {}
    } marker;
    PlaceCamera(state, {r.left + 5, r.top + 5}, node, marker);
    ASSERT_EQ(state.divisions[6].assigned.load(), 1);

    // Choose the menu's one entry as soon as it opens.
    QTimer chooser;
    QObject::connect(&chooser, &QTimer::timeout, [&chooser] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            chooser.stop();
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        }
    });
    chooser.start(20);
    QTest::mouseClick(dialog->VideoArea(), Qt::RightButton, {}, DivisionCentre(6));
    EXPECT_TRUE(WaitFor([&] { return state.divisions[6].assigned.load() == 0; }));
    EXPECT_EQ(state.channels[5].division.load(), -1);
    state.cameraNodes[5] = nullptr;
}

TEST_F(MainDialogTest, DisplayFailureLeavesOnlyExitAndSetup) {
    PostToWindow(dialog.get(), WM_DISPLAY_INIT_FAILED);
    Settle();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text,
              QStringLiteral("DirectX initialization failed. Please close the application(s) that "
                             "use DirectX and try again."));
    EXPECT_EQ(asked[0].caption, QStringLiteral("Ubo Remote"));
    EXPECT_FALSE(dialog->IsDisplayAvailable());
    EXPECT_EQ(dialog->DirectXDisplay(), nullptr);
    EXPECT_EQ(state.yuvDisplay.load(), nullptr);
    for (int id : {IDC_LIVE_MODE, IDC_SEARCH_MODE, IDC_DIVISION4, IDC_FULLSCREEN, IDC_BACKUP, IDC_PLAY_STOP})
        EXPECT_FALSE(dialog->Control(id)->isEnabled()) << id;
    EXPECT_TRUE(Button(IDC_EXIT)->isEnabled());
    EXPECT_TRUE(Button(IDC_SETUP)->isEnabled());
    // No recorder can be reached without a display, and the local settings (where another display
    // can be chosen) do not bring the panel back either.
    EXPECT_FALSE(dialog->ConnectionTabs()->isEnabled());
    QTest::mouseClick(Button(IDC_SETUP), Qt::LeftButton);
    Settle();
    ASSERT_EQ(state.Mode(), ViewMode::LocalSetup);
    EXPECT_FALSE(dialog->ConnectionTabs()->isEnabled());
    EXPECT_EQ(asked.size(), 1u) << "the failure is told once";
}

// The display draws each division into the area it was given; the divisions the window lays out
// must be those, or a row of pictures is cut by a line of pixels.
TEST_F(MainDialogTest, DivisionsFillTheDisplaysAreaInRowsOfOneHeight) {
    const WinRect area = dialog->DirectXDisplay()->VideoArea();
    const QImage composition = dialog->DirectXDisplay()->Composition();
    ASSERT_EQ(composition.height(), area.Height());
    EXPECT_EQ(state.divisions[0].rect.Load().top, area.top);
    for (int i = 0; i < 16; ++i) {
        const WinRect r = state.divisions[i].rect.Load();
        EXPECT_EQ(r.Height(), area.Height() / 4) << i;
        EXPECT_EQ(r.top, area.top + (i / 4) * (area.Height() / 4)) << i;
    }
}

TEST_F(MainDialogTest, TemplatePlacesControlsByIdAndSizesPicturesToTheirBitmaps) {
    EXPECT_EQ(dialog->Control(IDC_TOOLBAR_STRIP)->geometry(), QRect(0, 0, 1024, 58));
    EXPECT_EQ(dialog->Control(IDC_LIVE_MODE)->geometry(), QRect(11, 10, 38, 38)) << "one frame of its strip";
    EXPECT_EQ(dialog->Control(IDC_SEARCH_MODE)->geometry().left(), 53);
    EXPECT_FALSE(dialog->Control(IDC_DIVISION1)->isVisible());
    EXPECT_FALSE(dialog->Control(IDC_LEFT_PANEL_AREA)->isVisible());
    EXPECT_EQ(dialog->Control(IDC_VIDEO_BACKGROUND)->size(), QSize(848, 644));
    EXPECT_EQ(dialog->Control(IDC_LIVE_MODE)->property("controlId").toInt(), IDC_LIVE_MODE);
}

} // namespace
