// PTZ the operator's way against a real ubo-recorder on loopback: camera 1 zoomed to the whole area
// by a double click, the PTZ group's buttons held and released with the mouse, the speed slider, the
// preset and swing lists with their buttons; and what comes of it: the picture in the division and
// the head's position as the recorder reports it.
#include "ClientTemplates.h"
#include "EventLoopWait.h"
#include "FakeCredentialStore.h"
#include "LeftControlTemplate.h"
#include "ServerListSeed.h"
#include "app/CMainDialog.h"
#include "app/CVideoAreaWidget.h"
#include "app/ProgramFolder.h"
#include "connection/CConnectionTabCtrl.h"
#include "controls/CMessageBox.h"
#include "display/CDirectXDisplay.h"
#include "ptzaudio/CDialogLeftControl.h"
#include "ptzaudio/CPTZButton.h"
#include "ubo/recorder/RecorderProcess.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <array>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using Position = std::array<int, 4>; // pan, tilt, zoom, focus

class PtzE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(recorder.start()) << recorder.log();
        ASSERT_TRUE(folder.isValid());
        ProgramFolder::SetForTests(folder.path());
        ASSERT_TRUE(SeedServerList({{"Loopback", recorder.port()}}, keyring));
        CMessageBox::SetResponderForTests([](const QString&, const QString&) { return QMessageBox::Ok; });
        dialog = std::make_unique<CMainDialog>(state, &keyring);
        ASSERT_TRUE(dialog->OnInitDialog());
        dialog->show();
        dialog->ConnectSlot(0);
        const RecorderEntry* entry = state.recorders[0].load();
        ASSERT_TRUE(WaitFor([&] { return entry->connected == 1 && state.Mode() == ViewMode::Live; }));
        ASSERT_TRUE(WaitFor([&] { return Control<QAbstractButton>(IDC_SEARCH_MODE)->isEnabled(); }));
    }

    void TearDown() override {
        dialog.reset();
        CMessageBox::SetResponderForTests({});
        ProgramFolder::SetForTests(QString());
    }

    template <class T> T* Control(int id) const { return qobject_cast<T*>(dialog->Control(id)); }
    CDialogLeftControl& Panel() const { return *dialog->LeftControl(); }
    template <class T> T* PanelControl(int id) const { return Panel().Get<T>(id); }
    bool GroupShown() const { return PanelControl<QWidget>(IDC_PTZ_GROUP)->isVisible(); }

    Position Head(int camera = 1) const {
        std::istringstream in(recorder.control("ptz " + std::to_string(camera)));
        std::string ok;
        Position p{};
        in >> ok >> p[0] >> p[1] >> p[2] >> p[3];
        EXPECT_EQ(ok, "ok");
        return p;
    }

    // The division showing camera 1, double-clicked in the video area.
    void DoubleClickCameraOne() {
        const int d = state.channels[0].division.load();
        ASSERT_GE(d, 0);
        const WinRect r = state.divisions[d].rect.Load();
        CVideoAreaWidget* area = dialog->VideoArea();
        const QPoint at = area->mapFromGlobal(QPoint(r.left + r.Width() / 2, r.top + r.Height() / 2));
        // A live double click is taken once a frame has come since the last one.
        ASSERT_TRUE(WaitFor([&] { return state.doubleClickArmed.load() == 1; }));
        QTest::mouseDClick(area, Qt::LeftButton, {}, at);
    }
    void ZoomCameraOne() {
        DoubleClickCameraOne();
        ASSERT_TRUE(WaitFor([&] { return state.liveDivisionCount.load() == 1 && GroupShown(); }));
    }

    // What the operator sees of the zoomed division.
    QImage Picture() const { return dialog->DirectXDisplay()->Composition(); }
    static int Differing(const QImage& a, const QImage& b) {
        int changed = 0;
        for (int y = 0; y < std::min(a.height(), b.height()); y += 4)
            for (int x = 0; x < std::min(a.width(), b.width()); x += 4)
                changed += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        return changed;
    }

    CPTZButton* Button(int id) const { return Panel().PtzButton(id); }
    void Press(int id) { QTest::mousePress(Button(id), Qt::LeftButton); }
    // The release lands far outside the button, where the pointer went meanwhile.
    void ReleaseOutside(int id) { QTest::mouseRelease(Button(id), Qt::LeftButton, {}, QPoint(-300, -200)); }
    void Click(int id) { PanelControl<QAbstractButton>(id)->click(); }
    void Choose(int listId, int preset) { PanelControl<QComboBox>(listId)->setCurrentIndex(preset); }

    // Holds a button until the head has gone `far` along `axis`, releases it outside and gives
    // the head's position once it has stopped.
    Position HoldUntil(int id, int axis, int far) {
        const int from = Head()[axis];
        Press(id);
        EXPECT_TRUE(WaitFor([&] { return std::abs(Head()[axis] - from) >= far; }));
        ReleaseOutside(id);
        Position stopped;
        EXPECT_TRUE(WaitFor([&] {
            stopped = Head();
            Pump(150);
            return Head() == stopped;
        }));
        return stopped;
    }

    ubo::recorder::RecorderProcess recorder;
    QTemporaryDir folder;
    SharedState state;
    FakeCredentialStore keyring;
    std::unique_ptr<CMainDialog> dialog;
};

TEST_F(PtzE2ETest, HoldingPanRightTurnsTheCameraAndThePictureAndAReleaseAnywhereStopsIt) {
    ZoomCameraOne();
    const QImage before = Picture();
    const Position stopped = HoldUntil(IDC_PTZ_RIGHT, 0, 200);
    EXPECT_GE(stopped[0], 200);
    EXPECT_EQ(stopped[1], 0);
    Pump(500);
    EXPECT_EQ(Head(), stopped);
    EXPECT_FALSE(Button(IDC_PTZ_RIGHT)->IsHeld());
    // The scene beside the camera's own picture comes into view.
    EXPECT_TRUE(
        WaitFor([&] { return Differing(before, Picture()) > before.width() * before.height() / 16 / 4; }));
}

TEST_F(PtzE2ETest, TheSpeedSliderSetsHowFastTheCameraTurns) {
    ZoomCameraOne();
    auto* speed = PanelControl<QSlider>(IDC_PTZ_SPEED);
    EXPECT_EQ(speed->toolTip(), QStringLiteral("Speed: 5"));
    const auto rate = [&](int position) {
        speed->setValue(position);
        const int from = Head()[1];
        QElapsedTimer held;
        held.start();
        Press(IDC_PTZ_UP);
        Pump(800);
        ReleaseOutside(IDC_PTZ_UP);
        const qint64 ms = held.elapsed();
        Pump(200);
        return double(Head()[1] - from) / ms;
    };
    const double slowest = rate(1);
    const double fastest = rate(10);
    EXPECT_EQ(speed->toolTip(), QStringLiteral("Speed: 10"));
    EXPECT_GT(slowest, 0);
    EXPECT_GT(fastest, slowest * 4);
}

TEST_F(PtzE2ETest, SetThenRunReturnsToTheStoredPositionAndSwingGoesBackAndForth) {
    ZoomCameraOne();
    const Position left = HoldUntil(IDC_PTZ_LEFT, 0, 150);
    Choose(IDC_PTZ_PRESETS, 17);
    Click(IDC_PTZ_PRESET_SET);
    const Position zoomed = HoldUntil(IDC_PTZ_ZOOM_IN, 2, 150);
    ASSERT_NE(zoomed, left);
    Click(IDC_PTZ_PRESET_RUN);
    EXPECT_TRUE(WaitFor([&] { return Head() == left; }));

    // Swing from 17 to 5, preset 5 set after a turn to the right.
    const Position right = HoldUntil(IDC_PTZ_RIGHT, 0, 300);
    Choose(IDC_PTZ_PRESETS, 5);
    Click(IDC_PTZ_PRESET_SET);
    Choose(IDC_PTZ_SWING_FROM, 17);
    Choose(IDC_PTZ_SWING_TO, 5);
    Click(IDC_PTZ_SWING_RUN);
    EXPECT_TRUE(WaitFor([&] { return Head() == left; }));
    EXPECT_TRUE(WaitFor([&] { return Head() == right; }));
    EXPECT_TRUE(WaitFor([&] { return Head() == left; }));
    // The next command ends the swing.
    Press(IDC_PTZ_STOP);
    ReleaseOutside(IDC_PTZ_STOP);
    const Position halted = Head();
    Pump(1500);
    EXPECT_EQ(Head(), halted);
}

TEST_F(PtzE2ETest, TheGroupShowsWithOneLiveDivisionAndAHiddenGroupStopsItsMove) {
    EXPECT_FALSE(GroupShown());
    PanelControl<QAbstractButton>(IDC_ADVANCED_TOOLS_LOWER)->click(); // 16 divisions: nothing
    EXPECT_FALSE(GroupShown());
    ZoomCameraOne();
    EXPECT_FALSE(PanelControl<QWidget>(IDC_ADVANCED_TOOLS_LOWER)->isVisible());
    EXPECT_LT(dialog->ConnectionTabs()->geometry().bottom(),
              PanelControl<QWidget>(IDC_PTZ_GROUP)->mapTo(dialog->ClientArea(), QPoint(0, 0)).y());

    // A move held while the group goes away stops with it.
    Press(IDC_PTZ_DOWN);
    ASSERT_TRUE(WaitFor([&] { return Head()[1] < -50; }));
    DoubleClickCameraOne(); // back to 16 divisions
    ASSERT_TRUE(WaitFor([&] { return state.liveDivisionCount.load() == 16 && !GroupShown(); }));
    QTest::mouseRelease(Button(IDC_PTZ_DOWN), Qt::LeftButton);
    const Position stopped = Head();
    Pump(500);
    EXPECT_EQ(Head(), stopped);

    // Search hides it; Live with the one division brings it back.
    ZoomCameraOne();
    dialog->OnCommand(IDC_SEARCH_MODE);
    ASSERT_EQ(state.Mode(), ViewMode::Search);
    EXPECT_FALSE(GroupShown());
    dialog->OnCommand(IDC_LIVE_MODE);
    ASSERT_EQ(state.Mode(), ViewMode::Live);
    EXPECT_TRUE(WaitFor([&] { return GroupShown(); }));
    // "Advanced Tools" hides and shows it.
    PanelControl<QAbstractButton>(IDC_ADVANCED_TOOLS_UPPER)->click();
    EXPECT_FALSE(GroupShown());
    PanelControl<QAbstractButton>(IDC_ADVANCED_TOOLS_LOWER)->click();
    EXPECT_TRUE(GroupShown());
}

TEST_F(PtzE2ETest, NothingIsSentOnceTheZoomedCamerasRecorderIsGone) {
    ZoomCameraOne();
    dialog->DisconnectSlot(0);
    ASSERT_TRUE(WaitFor([&] { return state.cameraNodes[0].load() == nullptr; }));
    EXPECT_EQ(state.ptzCamera.load(), nullptr);
    Press(IDC_PTZ_RIGHT);
    Pump(500);
    ReleaseOutside(IDC_PTZ_RIGHT);
    EXPECT_EQ(Head(), (Position{0, 0, 0, 0}));
    // Connected again, the camera shows where it was, but is nobody's target until zoomed anew.
    dialog->ConnectSlot(0);
    ASSERT_TRUE(WaitFor([&] { return state.recorders[0].load()->connected == 1; }));
    Press(IDC_PTZ_RIGHT);
    Pump(500);
    ReleaseOutside(IDC_PTZ_RIGHT);
    EXPECT_EQ(Head(), (Position{0, 0, 0, 0}));
}

} // namespace
