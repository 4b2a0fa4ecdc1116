// The YUV display fed by real connection threads from a ubo-recorder on loopback: pictures land in
// the divisions their cameras were dropped on, covert cameras show blue with "COVERT", and one
// division shown alone takes only its own camera's pictures.
#include "MainWindowStandIn.h"
#include "QuietConnectionHost.h"
#include "ServerListSeed.h"
#include "app/DivisionModel.h"
#include "app/FixedText.h"
#include "app/MessagePosting.h"
#include "connection/CConnectionManager.h"
#include "connection/IConnectionHost.h"
#include "connection/ServerListFile.h"
#include "controls/CMessageBox.h"
#include "display/CDirectXDisplay.h"
#include "ubo/recorder/RecorderProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

namespace {

constexpr WinRect kArea{0, 0, 848, 645}; // the display leaves the top row: 848 x 644 below it

using Host = QuietConnectionHost;

struct NoMarks final : ITreeMarker {
    void MarkTreeItem(TreeItemHandle, bool) override {}
};

bool IsCovertBlue(QRgb p) {
    return qRed(p) < 20 && qGreen(p) < 20 && qBlue(p) > 230;
}

class LiveDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cameras 3 and 12 are covert.
        ASSERT_TRUE(recorder.start({"--camera.3.covert", "1", "--camera.12.covert", "1"})) << recorder.log();
        CMessageBox::SetResponderForTests([](const QString&, const QString&) { return QMessageBox::Ok; });
        state.SetMode(ViewMode::Live);
        state.osdName = state.osdDate = state.osdResolution = state.osdServerName = 0;
        display = std::make_unique<CDirectXDisplay>(state, nullptr, kArea, false);
        ASSERT_TRUE(display->Start());
        manager = std::make_unique<CConnectionManager>(state, host, nullptr);
        window = std::make_unique<MainWindowStandIn>(*manager);
        state.mainWindow = window.get();
        state.yuvDisplay = display.get();

        entry = LoopbackEntry("Loopback", recorder.port());
        entry.slot = 0;
        state.recorders[0] = &entry;
        state.recorderCount = 1;
    }

    void TearDown() override {
        manager.reset();
        // Whatever the ending threads posted goes unread with the stand-in.
        state.mainWindow = nullptr;
        window.reset();
        state.yuvDisplay = nullptr;
        display.reset();
        state.recorders[0] = nullptr;
        CMessageBox::SetResponderForTests({});
    }

    template <class Pred> bool WaitFor(Pred pred, int guardMs = 30000) {
        QElapsedTimer t;
        t.start();
        while (!pred() && t.elapsed() < guardMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        return pred();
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
    std::unique_ptr<CConnectionManager> manager;
    std::unique_ptr<MainWindowStandIn> window;
    RecorderEntry entry{};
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

} // namespace
