// The YUV display fed by real connection threads from a ubo-recorder on loopback: pictures land in
// the divisions their cameras were dropped on, covert cameras show blue with "COVERT", and one
// division shown alone takes only its own camera's pictures, each camera's whole picture in its own
// hue whatever its size and codec.
#include "EventLoopWait.h"
#include "QuietConnectionHost.h"
#include "StandInConnections.h"
#include "app/DivisionModel.h"
#include "app/FixedText.h"
#include "app/MessagePosting.h"
#include "connection/CConnectionManager.h"
#include "connection/IConnectionHost.h"
#include "connection/ServerListFile.h"
#include "controls/CMessageBox.h"
#include "display/CDirectXDisplay.h"
#include "ubo/recorder/RecorderProcess.h"
#include "ubo/recorder/SyntheticVideo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr WinRect kArea{0, 0, 848, 645}; // the display leaves the top row: 848 x 644 below it

using Host = QuietConnectionHost;

struct NoMarks final : ITreeMarker {
    void MarkTreeItem(TreeItemHandle, bool) override {}
};

// The colour libswscale gives a limited-range BT.601 sample.
QRgb Bt601(int y, int u, int v) {
    const double l = 1.164 * (y - 16);
    const auto clamp = [](double c) { return std::clamp(static_cast<int>(c + 0.5), 0, 255); };
    return qRgb(clamp(l + 1.596 * (v - 128)), clamp(l - 0.813 * (v - 128) - 0.391 * (u - 128)),
                clamp(l + 2.018 * (u - 128)));
}

bool IsCovertBlue(QRgb p) {
    return qRed(p) < 20 && qGreen(p) < 20 && qBlue(p) > 230;
}

class LiveDisplayTest : public ::testing::Test, protected StandInConnections {
protected:
    void SetUp() override {
        // Cameras 3 and 12 are covert; camera 2 sends two-field D1 in H.264, camera 5 one-field
        // half D1, the others CIF in MPEG-4.
        ASSERT_TRUE(
            recorder.start({"--camera.3.covert", "1", "--camera.12.covert", "1", "--camera.2.resolution",
                            "704x576", "--camera.2.codec", "h264", "--camera.5.resolution", "704x288"}))
            << recorder.log();
        CMessageBox::SetResponderForTests([](const QString&, const QString&) { return QMessageBox::Ok; });
        state.SetMode(ViewMode::Live);
        state.osdName = state.osdDate = state.osdResolution = state.osdServerName = 0;
        display = std::make_unique<CDirectXDisplay>(state, nullptr, kArea, false);
        ASSERT_TRUE(display->Start());
        OpenConnections(state, host, recorder.port());
        state.yuvDisplay = display.get();
    }

    void TearDown() override {
        CloseConnections(state);
        state.yuvDisplay = nullptr;
        display.reset();
        state.recorders[0] = nullptr;
        CMessageBox::SetResponderForTests({});
    }

    QRect InImage(int d) const {
        const WinRect r = state.divisions[d].rect.Load();
        const WinRect area = display->VideoArea();
        return QRect(r.left - area.left, r.top - area.top, r.Width(), r.Height())
            .intersected(QRect(0, 0, area.Width(), area.Height()));
    }

    // The share of a division's pixels that are the covert blue.
    double BlueShare(const QImage& image, int d) const {
        const QRect r = InImage(d);
        int blue = 0, all = 0;
        for (int y = r.top(); y <= r.bottom(); y += 4)
            for (int x = r.left(); x <= r.right(); x += 4, ++all)
                blue += IsCovertBlue(image.pixel(x, y)) ? 1 : 0;
        return all ? double(blue) / all : 0;
    }

    ubo::recorder::RecorderProcess recorder;
    SharedState state;
    Host host{state};
    std::unique_ptr<CDirectXDisplay> display;
};

TEST_F(LiveDisplayTest, ARecorderDroppedOnDivisionFiveShowsItsCamerasFromThereOn) {
    ASSERT_EQ(manager->Connect(&entry, CConnectionManager::ItemOf(&entry)),
              CConnectionManager::ConnectResult::Started);
    ASSERT_TRUE(WaitFor([&] { return entry.connected == 1; }));
    ASSERT_EQ(entry.cameraCount, 16);

    NoMarks marks;
    const WinRect five = state.divisions[5].rect.Load();
    PlaceRecorder(state, {five.left + 5, five.top + 5}, entry, marks);
    // Cameras 1 to 11 in divisions 5 to 15, 12 to 16 in divisions 0 to 4: the covert cameras 3 and
    // 12 land in divisions 7 and 0.
    EXPECT_EQ(state.divisions[7].slot.load(), 2);
    EXPECT_EQ(state.divisions[0].slot.load(), 11);

    // Every division gets pictures; only 7 and 0 are blue, with "COVERT" near their centre.
    ASSERT_TRUE(WaitFor([&] {
        const QImage image = display->Composition();
        if (BlueShare(image, 7) < 0.9 || BlueShare(image, 0) < 0.9)
            return false;
        for (int d = 0; d < 16; ++d) {
            const QRect r = InImage(d);
            if (image.pixel(r.center()) == qRgb(0, 0, 0) && d != 7 && d != 0)
                return false;
        }
        return true;
    }));
    const QImage image = display->Composition();
    for (int d = 1; d < 16; ++d) {
        if (d == 7)
            continue;
        EXPECT_LT(BlueShare(image, d), 0.2) << "division " << d;
    }
    const QRect seven = InImage(7);
    int white = 0;
    for (int y = seven.center().y(); y < seven.center().y() + 16; ++y)
        for (int x = seven.center().x() - 30; x < seven.center().x() + 40; ++x)
            white += (qRed(image.pixel(x, y)) > 240 && qBlue(image.pixel(x, y)) > 240) ? 1 : 0;
    EXPECT_GT(white, 30);
}

TEST_F(LiveDisplayTest, OneDivisionShownTakesOnlyItsOwnCamera) {
    ASSERT_EQ(manager->Connect(&entry, CConnectionManager::ItemOf(&entry)),
              CConnectionManager::ConnectResult::Started);
    ASSERT_TRUE(WaitFor([&] { return entry.connected == 1; }));
    ASSERT_TRUE(WaitFor([&] { return display->FramesDrawn() > 16; }));

    // Zoom the covert camera 3's division by a double click.
    const int d = state.channels[2].division.load();
    ASSERT_GE(d, 0);
    const WinRect r = state.divisions[d].rect.Load();
    auto payload = MakePayload<WinPoint>(WinPoint{r.left + 5, r.top + 5});
    const auto* point = &static_cast<PayloadOf<WinPoint>*>(payload.get())->value;
    PostToThread(display.get(), WM_DIVISION_DBLCLICK, 0, reinterpret_cast<std::intptr_t>(point),
                 std::move(payload));
    ASSERT_TRUE(WaitFor([&] { return state.liveDivisionCount.load() == 1; }));

    // The whole area turns blue and stays so while the other cameras keep sending.
    const auto wholeAreaBlue = [&] {
        const QImage image = display->Composition();
        int blue = 0, all = 0;
        for (int y = 4; y < image.height() - 4; y += 8)
            for (int x = 4; x < image.width() - 4; x += 8, ++all)
                blue += IsCovertBlue(image.pixel(x, y)) ? 1 : 0;
        return blue > all * 0.95;
    };
    ASSERT_TRUE(WaitFor(wholeAreaBlue));
    const int drawn = display->FramesDrawn();
    ASSERT_TRUE(WaitFor([&] { return display->FramesDrawn() > drawn + 20; }));
    EXPECT_TRUE(wholeAreaBlue());
}

// The display shows the first field of a two-field picture: every other row of the whole picture,
// so the division spans the camera's picture from top to bottom, as a one-field picture does.
TEST_F(LiveDisplayTest, EachDivisionShowsItsCamerasWholePictureInItsOwnHue) {
    ASSERT_EQ(manager->Connect(&entry, CConnectionManager::ItemOf(&entry)),
              CConnectionManager::ConnectResult::Started);
    ASSERT_TRUE(WaitFor([&] { return entry.connected == 1; }));
    NoMarks marks;
    const WinRect zero = state.divisions[0].rect.Load();
    PlaceRecorder(state, {zero.left + 5, zero.top + 5}, entry, marks);
    ASSERT_TRUE(WaitFor([&] { return display->FramesDrawn() > 64; }));

    struct Case {
        int camera; // from 0, in the division of the same number
        int width, height;
    };
    // Points clear of the camera's number, title and circling box: the background's diagonal
    // gradient and the camera's hue are all there is.
    const QPointF points[] = {{0.04, 0.94}, {0.96, 0.94}, {0.96, 0.06}};
    const QImage image = display->Composition();
    for (const Case c : {Case{0, 352, 288}, Case{1, 704, 576}, Case{4, 704, 288}}) {
        SCOPED_TRACE("camera " + std::to_string(c.camera + 1));
        ubo::recorder::LoopSpec shape;
        shape.camera = c.camera;
        shape.width = c.width;
        shape.height = c.height;
        std::vector<uint8_t> drawn(std::size_t(c.width) * c.height * 3 / 2);
        uint8_t* y = drawn.data();
        uint8_t* u = y + c.width * c.height;
        uint8_t* v = u + c.width * c.height / 4;
        ubo::recorder::renderFrame(shape, 0, y, c.width, u, v, c.width / 2);
        const QRect division = InImage(c.camera);
        for (const QPointF& p : points) {
            const int col = int(p.x() * c.width), row = int(p.y() * c.height);
            const std::size_t chroma = std::size_t(row / 2) * (c.width / 2) + col / 2;
            const QRgb want = Bt601(y[std::size_t(row) * c.width + col], u[chroma], v[chroma]);
            const QRgb got = image.pixel(division.left() + int(p.x() * division.width()),
                                         division.top() + int(p.y() * division.height()));
            SCOPED_TRACE("at " + std::to_string(p.x()) + ", " + std::to_string(p.y()));
            EXPECT_NEAR(qRed(got), qRed(want), 12);
            EXPECT_NEAR(qGreen(got), qGreen(want), 12);
            EXPECT_NEAR(qBlue(got), qBlue(want), 12);
        }
    }
}

} // namespace
