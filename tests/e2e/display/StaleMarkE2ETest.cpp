// A recorder that stops sending under the running window: its cameras' frozen pictures get the
// stale mark with the age of the picture, counting up, in both displays, and lose it as soon as the
// pictures come again.
#include "ClientWindow.h"
#include "EventLoopWait.h"
#include "app/CMainDialog.h"
#include "app/CVideoAreaWidget.h"
#include "connection/CDialogConnectionControl.h"
#include "connection/CTreeCtrlEx.h"
#include "connection/ConnectionMenus.h"
#include "display/CDirectXDisplay.h"
#include "display/CRGBDisplayThread.h"
#include "display/StaleMark.h"
#include "settings/LocalSettings.h"
#include "ubo/recorder/RecorderProcess.h"

#include <QAccessible>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

constexpr int kCameras = 4;

class StaleMarkE2ETest : public ::testing::TestWithParam<DisplayMode>, protected ClientWindow {
protected:
    void SetUp() override {
        ASSERT_TRUE(recorder.start({"--model", "13"})) << recorder.log();
        LocalSettings settings = DefaultLocalSettings();
        settings.displayMode = GetParam() == DisplayMode::Rgb ? 1 : 0;
        ASSERT_NO_FATAL_FAILURE(OpenWindow({{"Loopback", recorder.port()}}, settings));
        ASSERT_EQ(state.Display(), GetParam());
    }

    void TearDown() override { CloseWindow(); }

    // What a screen reader reads for division d.
    std::string Description(int d) const {
        QAccessibleInterface* area = QAccessible::queryAccessibleInterface(dialog->VideoArea());
        QAccessibleInterface* division = area ? area->child(d) : nullptr;
        return division ? division->text(QAccessible::Description).toStdString() : std::string();
    }
    // The age the mark of division d shows, or -1 for no mark.
    int MarkedAge(int d) const {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral(", No picture for (\\d+) s$"))
                                              .match(QString::fromStdString(Description(d)));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

    // Division d as the composition shows it.
    QImage Division(int d) const {
        const WinRect r = state.divisions[d].rect.Load();
        if (GetParam() == DisplayMode::Rgb) {
            const WinRect area = dialog->RgbDisplay()->LiveArea();
            return dialog->RgbDisplay()->Composition().copy(r.left - area.left, r.top - area.top, r.Width(),
                                                            r.Height());
        }
        const WinRect area = dialog->DirectXDisplay()->VideoArea();
        return dialog->DirectXDisplay()->Composition().copy(r.left - area.left, r.top - area.top, r.Width(),
                                                            r.Height());
    }
    // The mark's band in a division's picture: its pixels, empty when there is none.
    static QImage Band(const QImage& division) {
        int top = -1, bottom = -1;
        for (int y = 0; y < division.height(); ++y) {
            int red = 0;
            for (int x = 0; x < division.width(); ++x)
                red += (division.pixel(x, y) & 0xFFFFFF) == StaleMark::kBandRgb;
            if (red > 40) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
        return top < 0 ? QImage() : division.copy(0, top, division.width(), bottom - top + 1);
    }

    ubo::recorder::RecorderProcess recorder;
};

TEST_P(StaleMarkE2ETest, AFrozenPictureShowsItsAgeUntilPicturesComeAgain) {
    CDialogConnectionControl* panel = dialog->ConnectionPanel();
    panel->Tree()->setCurrentItem(panel->ItemOfSlot(0));
    dialog->OnCommand(ID_CONNECTION_CONNECT);
    ASSERT_TRUE(WaitFor([&] { return state.recorders[0].load()->connected == 1; }))
        << (shown.empty() ? std::string() : shown[0].toStdString());
    ASSERT_EQ(Description(0), "Camera 1, Loopback");
    // Live pictures in every division of the recorder, and no mark while they come.
    const auto drawn = [&] {
        return GetParam() == DisplayMode::Rgb ? dialog->RgbDisplay()->FramesDrawn()
                                              : dialog->DirectXDisplay()->FramesDrawn();
    };
    ASSERT_TRUE(WaitFor([&] { return drawn() > 40; }));
    Pump(StaleWatch::kStaleMs + 500);
    for (int d = 0; d < kCameras; ++d) {
        EXPECT_EQ(MarkedAge(d), -1) << d;
        EXPECT_TRUE(Band(Division(d)).isNull()) << d;
    }

    ASSERT_EQ(recorder.control("stall on"), "ok");
    // The mark comes with three seconds of age and counts up, over every frozen picture.
    ASSERT_TRUE(WaitFor([&] { return MarkedAge(0) >= 3; })) << Description(0);
    const int first = MarkedAge(0);
    EXPECT_LE(first, 4);
    const QImage firstBand = Band(Division(0));
    ASSERT_FALSE(firstBand.isNull()) << "no mark in the picture";
    ASSERT_TRUE(WaitFor([&] { return MarkedAge(0) >= first + 2; })) << Description(0);
    const QImage laterBand = Band(Division(0));
    ASSERT_EQ(laterBand.size(), firstBand.size());
    EXPECT_NE(laterBand, firstBand) << "the age in the picture did not change";
    for (int d = 1; d < kCameras; ++d) {
        EXPECT_GE(MarkedAge(d), 3) << d;
        EXPECT_FALSE(Band(Division(d)).isNull()) << d;
    }
    // Divisions without a camera show the no-video picture, never a mark.
    EXPECT_EQ(Description(kCameras), "No camera");
    EXPECT_TRUE(Band(Division(kCameras)).isNull());

    ASSERT_EQ(recorder.control("stall off"), "ok");
    ASSERT_TRUE(WaitFor([&] {
        for (int d = 0; d < kCameras; ++d)
            if (MarkedAge(d) >= 0 || !Band(Division(d)).isNull())
                return false;
        return true;
    })) << Description(0);
    EXPECT_EQ(Description(0), "Camera 1, Loopback");
    EXPECT_EQ(state.recorders[0].load()->connected, 1);
    EXPECT_TRUE(shown.empty()) << shown[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothDisplays, StaleMarkE2ETest,
                         ::testing::Values(DisplayMode::DirectDraw, DisplayMode::Rgb),
                         [](const ::testing::TestParamInfo<DisplayMode>& info) {
                             return info.param == DisplayMode::Rgb ? std::string("Rgb") : std::string("Yuv");
                         });

} // namespace
