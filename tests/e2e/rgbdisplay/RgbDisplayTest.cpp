// The RGB display fed by real connection threads from a ubo-recorder on loopback: the connection
// threads' bottom-up BGR pictures land in their divisions with their texts, covert cameras show blue
// with "COVERT"; and a search picture it stored is what a snapshot takes.
#include "EventLoopWait.h"
#include "QuietConnectionHost.h"
#include "StandInConnections.h"
#include "app/DivisionModel.h"
#include "app/MessagePosting.h"
#include "backup/Snapshot.h"
#include "connection/CConnectionManager.h"
#include "controls/CMessageBox.h"
#include "display/CRGBDisplayThread.h"
#include "ubo/recorder/RecorderProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Client coordinates of the main window's live and search areas.
constexpr WinRect kLiveArea{0, 0, 848, 645};
constexpr WinRect kSearchArea{10, 10, 810, 610};

struct NoMarks final : ITreeMarker {
    void MarkTreeItem(TreeItemHandle, bool) override {}
};

bool IsCovertBlue(QRgb p) {
    return qRed(p) < 20 && qGreen(p) < 20 && qBlue(p) > 230;
}
bool IsWhite(QRgb p) {
    return qRed(p) == 255 && qGreen(p) == 255 && qBlue(p) == 255;
}

class RgbDisplayTest : public ::testing::Test, protected StandInConnections {
protected:
    void SetUp() override {
        CMessageBox::SetResponderForTests([](const QString&, const QString&) { return QMessageBox::Ok; });
        state.displayMode = static_cast<int>(DisplayMode::Rgb);
        // The window's client area at the screen's corner: client and screen points are one.
        state.windowOrigin = {0, -20, 1024, 748};
        state.SetMode(ViewMode::Live);
        display = std::make_unique<CRGBDisplayThread>(state, nullptr);
        display->SetLiveArea(kLiveArea, false);
        display->SetSearchArea(kSearchArea);
        ASSERT_TRUE(display->Start());
        state.rgbDisplay = display.get();
    }

    void TearDown() override {
        CloseConnections(state);
        state.rgbDisplay = nullptr;
        display.reset();
        state.recorders[0] = nullptr;
        CMessageBox::SetResponderForTests({});
    }

    void Connect(std::initializer_list<std::string> flags) {
        ASSERT_TRUE(recorder.start(flags)) << recorder.log();
        OpenConnections(state, host, recorder.port());
        ASSERT_EQ(manager->Connect(&entry, CConnectionManager::ItemOf(&entry)),
                  CConnectionManager::ConnectResult::Started);
        ASSERT_TRUE(WaitFor([&] { return entry.connected == 1; }));
    }

    // A division's rectangle in the image, which covers the live area.
    QRect InImage(int d) const {
        const WinRect r = state.divisions[d].rect.Load();
        const WinRect area = display->LiveArea();
        return QRect(r.left - area.left, r.top - area.top, r.Width(), r.Height());
    }

    double BlueShare(const QImage& image, int d) const {
        const QRect r = InImage(d).intersected(image.rect());
        int blue = 0, all = 0;
        for (int y = r.top(); y <= r.bottom(); y += 4)
            for (int x = r.left(); x <= r.right(); x += 4, ++all)
                blue += IsCovertBlue(image.pixel(x, y)) ? 1 : 0;
        return all ? double(blue) / all : 0;
    }

    static int WhiteIn(const QImage& image, const QRect& r) {
        int white = 0;
        const QRect inside = r.intersected(image.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                white += IsWhite(image.pixel(x, y)) ? 1 : 0;
        return white;
    }

    ubo::recorder::RecorderProcess recorder;
    SharedState state;
    QuietConnectionHost host{state};
    std::unique_ptr<CRGBDisplayThread> display;
};

TEST_F(RgbDisplayTest, LiveFramesReachTheirDivisionsWithTheirTexts) {
    Connect({"--camera.3.covert", "1", "--resolution", "704x576"});
    ASSERT_EQ(entry.cameraCount, 16);
    NoMarks marks;
    const WinRect five = state.divisions[5].rect.Load();
    PlaceRecorder(state, {five.left + 5, five.top + 5}, entry, marks);
    ASSERT_EQ(state.divisions[7].slot.load(), 2); // covert camera 3

    // Every division gets a picture; the covert one is blue with "COVERT" near its centre.
    ASSERT_TRUE(WaitFor([&] {
        const QImage image = display->Composition();
        if (BlueShare(image, 7) < 0.8)
            return false;
        for (int d = 0; d < 16; ++d)
            if (d != 7 && image.pixel(InImage(d).center()) == qRgb(0, 0, 0))
                return false;
        return true;
    }));
    const QImage image = display->Composition();
    for (int d = 0; d < 16; ++d) {
        const QRect r = InImage(d);
        if (d != 7) {
            EXPECT_LT(BlueShare(image, d), 0.2) << "division " << d;
        }
        // Title top left, resolution top right, label and date at the bottom: white letters.
        EXPECT_GT(WhiteIn(image, QRect(r.left(), r.top(), 70, 16)), 15) << "title " << d;
        EXPECT_GT(WhiteIn(image, QRect(r.right() - 62, r.top(), 62, 16)), 15) << "resolution " << d;
        EXPECT_GT(WhiteIn(image, QRect(r.left(), r.bottom() - 40, 120, 16)), 15) << "date " << d;
        EXPECT_GT(WhiteIn(image, QRect(r.left(), r.bottom() - 20, 120, 16)), 15) << "label " << d;
    }
    const QRect seven = InImage(7);
    EXPECT_GT(WhiteIn(image, QRect(seven.center().x() - 30, seven.center().y(), 70, 16)), 15);

    // With the texts switched off, the next pictures carry none.
    state.osdName = state.osdDate = state.osdResolution = state.osdServerName = 0;
    const int drawn = display->FramesDrawn();
    ASSERT_TRUE(WaitFor([&] { return display->FramesDrawn() > drawn + 64; }));
    const QImage bare = display->Composition();
    const QRect r = InImage(5);
    EXPECT_LT(WhiteIn(bare, QRect(r.left(), r.top(), 70, 16)), 5);
}

TEST_F(RgbDisplayTest, ASearchPictureItStoredIsTheSnapshot) {
    RecorderEntry fake{};
    fake.slot = 0;
    fake.cameraCount = 4;
    state.recorders[0] = &fake;
    state.activeRecorder = &fake;
    _sDVR_CAMERA_INFO info{};
    state.cameraInfo.Set(0, info);
    state.SetMode(ViewMode::Search);
    state.searchDivisionCount = 4;
    display->SetSearchArea(kSearchArea);
    state.playbackState = PlaybackState::Playing;
    state.searchPlaying = 1;
    state.searchCameraMask = 0xF;

    // Camera 2's 704 x 480 frame: upper field green, lower red, bottom row first.
    {
        std::lock_guard lock(display->FrameMutex());
        SharedFramePacket& p = FramePacket();
        p.handle = 1;
        p.slot = 0;
        std::memset(&p.header, 0, sizeof p.header);
        p.header.camera = 2;
        p.header.width = 704;
        p.header.height = 480;
        for (int row = 0; row < 480; ++row)
            for (int x = 0; x < 704; ++x) {
                std::uint8_t* px = p.picture + (std::size_t(479 - row) * 704 + x) * 3;
                px[0] = 0, px[1] = row < 240 ? 255 : 0, px[2] = row < 240 ? 0 : 255;
            }
        PostToThread(display.get(), WM_FRAME_READY, 0, reinterpret_cast<std::intptr_t>(&p));
    }
    ASSERT_TRUE(WaitFor([&] { return display->FramesDrawn() == 1; }));
    // The division shows the upper field only: green top to bottom.
    const QImage image = display->Composition();
    const WinRect r = state.searchDivisions[2].rect.Load();
    const QRect d(r.left - kSearchArea.left, r.top - kSearchArea.top, r.Width(), r.Height());
    for (int y : {d.top() + 20, d.center().y(), d.bottom() - 25})
        EXPECT_EQ(image.pixel(d.center().x(), y), qRgb(0, 255, 0)) << y;

    auto stored = std::make_unique<SharedFramePacket>();
    EXPECT_FALSE(display->CopySearchStore(1, *stored)); // no picture of camera 2's neighbours
    ASSERT_TRUE(display->CopySearchStore(2, *stored));
    const auto picture = Snapshot::Take(*stored, display->CarriesBgr(), QStringLiteral("Camera 3"),
                                        QStringLiteral("Server:Loopback"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 704);
    EXPECT_EQ(picture->height, 480);
    const std::uint8_t* middle = picture->bgr.data() + (std::size_t(240) * 704 + 352) * 3;
    EXPECT_TRUE(middle[0] == 0 && middle[1] == 255 && middle[2] == 0);
    state.activeRecorder = nullptr;
}

} // namespace
