#include "ClientBitmaps.h"
#include "ClientTemplates.h"
#include "app/CVideoAreaWidget.h"
#include "app/DivisionModel.h"
#include "app/MessagePosting.h"
#include "display/CDirectXDisplay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The live video area in screen coordinates; the display leaves its top row to the window.
constexpr WinRect kArea{100, 50, 948, 694};

struct Yuv {
    std::uint8_t y, u, v;
};
constexpr Yuv kRed{81, 90, 240};
constexpr Yuv kGreen{145, 54, 34};
constexpr Yuv kGrey{126, 128, 128};
const QColor kRedRgb(255, 0, 0);
const QColor kGreenRgb(0, 255, 0);
const QColor kGreyRgb(128, 128, 128);

bool Near(QRgb actual, const QColor& expected, int tolerance = 4) {
    return std::abs(qRed(actual) - expected.red()) <= tolerance &&
           std::abs(qGreen(actual) - expected.green()) <= tolerance &&
           std::abs(qBlue(actual) - expected.blue()) <= tolerance;
}

// Stands in for the main window or the video widget: records what the display posts to it.
class WindowStub : public QObject {
public:
    struct Posted {
        unsigned id;
        std::uintptr_t wParam;
        WinPoint point; // of a context-menu request
        WinRect rect;   // of a changed rectangle
    };
    bool event(QEvent* e) override {
        if (e->type() != AppMessage::EventType())
            return QObject::event(e);
        auto* m = static_cast<AppMessage*>(e);
        Posted p{m->Id(), m->WParam(), {}, {}};
        if (m->Id() == WM_DISPLAY_REFRESH) {
            if (const auto* r = m->LParamAs<const WinRect>())
                p.rect = *r;
        } else if (const auto* point = m->LParamAs<const WinPoint>()) {
            p.point = *point;
        }
        posted.push_back(p);
        return true;
    }
    std::vector<Posted> posted;
};

// A started display over a state of its own in Live view with the on-screen texts off; frames
// are written into the shared packet under the display's mutex as a connection thread does.
class DisplayThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        state.SetMode(ViewMode::Live);
        state.SetPreviousMode(ViewMode::Idle);
        SetOsd(false, false, false, false);
        display = std::make_unique<CDirectXDisplay>(state, &window, kArea, false);
        display->SetVideoWidget(&video);
        ASSERT_TRUE(display->Start());
        QObject::connect(
            display.get(), &CDirectXDisplay::ptzControlsVisible, display.get(),
            [this](bool visible) {
                std::lock_guard lock(ptzLock);
                ptz.push_back(visible);
            },
            Qt::DirectConnection);
        Sync();
    }

    void TearDown() override { display.reset(); }

    void SetOsd(bool name, bool date, bool resolution, bool server) {
        state.osdName = name;
        state.osdDate = date;
        state.osdResolution = resolution;
        state.osdServerName = server;
    }

    // Waits until the display has handled everything posted to it so far, and what that posted
    // to itself in turn, and the video stub has what it reported: a refresh request's first
    // parameter comes back with its answer, after everything posted before it.
    void Sync() {
        for (int round = 0; round < 3; ++round) {
            const std::uintptr_t tag = ++syncTag;
            PostToThread(display.get(), WM_DISPLAY_REFRESH, tag);
            const auto answered = [&] {
                for (const auto& p : video.posted)
                    if (p.id == WM_DISPLAY_REFRESH && p.wParam == tag)
                        return true;
                return false;
            };
            QElapsedTimer guard;
            guard.start();
            while (!answered() && guard.elapsed() < 20000) {
                QCoreApplication::processEvents();
                QThread::msleep(1);
            }
            ASSERT_TRUE(answered()) << "the display thread did not answer";
        }
    }

    // The rectangles the display reported changed, leaving out the answers to Sync.
    std::vector<WinRect> Changes() const {
        std::vector<WinRect> rects;
        for (const auto& p : video.posted)
            if (p.id == WM_DISPLAY_REFRESH && p.wParam == 0)
                rects.push_back(p.rect);
        return rects;
    }
    std::vector<bool> Ptz() {
        std::lock_guard lock(ptzLock);
        return ptz;
    }

    // Camera `camera` of the recorder in slot `recorderSlot` shown in live division d.
    void Place(int recorderSlot, int camera, int d) {
        const int slot = recorderSlot * 16 + camera;
        state.divisions[d].assigned = 1;
        state.divisions[d].slot = slot;
        state.channels[slot].division = d;
        state.channels[slot].active = 1;
    }

    // Writes a frame whose row r has the colour rowColour(r), and posts it.
    void SendFrame(int recorderSlot, int camera, int width, int height,
                   const std::function<Yuv(int)>& rowColour) {
        CDisplayThread* target = display.get();
        std::lock_guard lock(target->FrameMutex());
        SharedFramePacket& p = FramePacket();
        p.handle = 7;
        p.slot = recorderSlot;
        std::memset(&p.header, 0, sizeof p.header);
        p.header.camera = std::uint8_t(camera);
        p.header.width = std::uint16_t(width);
        p.header.height = std::uint16_t(height);
        p.header.time = {2024, 0, 3, 7, 9, 5, 0, 0, 0, {}};
        // Planar 4:2:0 as the recorder library gives it: chroma row k serves rows 2k and 2k + 1.
        std::uint8_t* luma = p.picture;
        std::uint8_t* cu = luma + std::size_t(width) * height;
        std::uint8_t* cv = cu + std::size_t(width) * height / 4;
        for (int row = 0; row < height; ++row) {
            const Yuv c = rowColour(row);
            std::memset(luma + std::size_t(row) * width, c.y, std::size_t(width));
            if (row % 2 == 0) {
                std::memset(cu + std::size_t(row / 2) * (width / 2), c.u, std::size_t(width / 2));
                std::memset(cv + std::size_t(row / 2) * (width / 2), c.v, std::size_t(width / 2));
            }
        }
        PostToThread(target, WM_FRAME_READY, 0, reinterpret_cast<std::intptr_t>(&p));
    }
    void SendFlat(int recorderSlot, int camera, Yuv c, int width = 352, int height = 288) {
        SendFrame(recorderSlot, camera, width, height, [c](int) { return c; });
    }

    // A division's rectangle in the composition's coordinates.
    QRect InImage(const WinRect& r) const {
        const WinRect area = display->VideoArea();
        return QRect(r.left - area.left, r.top - area.top, r.Width(), r.Height());
    }
    QRect Division(int d) const { return InImage(state.divisions[d].rect.Load()); }

    static bool AllNear(const QImage& image, const QRect& r, const QColor& c) {
        for (int y = r.top(); y <= r.bottom(); y += 3)
            for (int x = r.left(); x <= r.right(); x += 3)
                if (!Near(image.pixel(x, y), c))
                    return false;
        return true;
    }
    static int CountWhere(const QImage& image, const QRect& r, bool (*test)(QRgb)) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += test(image.pixel(x, y)) ? 1 : 0;
        return n;
    }
    static bool IsWhite(QRgb p) { return qRed(p) > 240 && qGreen(p) > 240 && qBlue(p) > 240; }
    static bool IsShadow(QRgb p) { return qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) < 40; }

    // The composition outside `r` is as it was.
    static void ExpectUnchangedOutside(const QImage& before, const QImage& after, const QRect& r) {
        ASSERT_EQ(before.size(), after.size());
        int changed = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (!r.contains(x, y) && before.pixel(x, y) != after.pixel(x, y))
                    ++changed;
        EXPECT_EQ(changed, 0);
    }

    SharedState state;
    WindowStub window;
    WindowStub video;
    std::unique_ptr<CDirectXDisplay> display;
    std::uintptr_t syncTag = 0;
    std::mutex ptzLock;
    std::vector<bool> ptz;
};

TEST_F(DisplayThreadTest, StartsWithSixteenDivisionsBelowTheWindowsRow) {
    EXPECT_EQ(state.liveDivisionCount.load(), 16);
    EXPECT_EQ(state.searchDivisionCount.load(), 4);
    EXPECT_EQ(state.lastHitDivision.load(), -1);
    const WinRect area = display->VideoArea();
    EXPECT_EQ(area.top, kArea.top + 1);
    EXPECT_EQ(state.divisions[0].rect.Load().top, kArea.top + 1);
    EXPECT_EQ(state.divisions[15].rect.Load().right, kArea.right);
    EXPECT_EQ(display->Composition().size(), QSize(848, 643));
}

TEST_F(DisplayThreadTest, AFrameLandsInItsDivisionAndNowhereElse) {
    Place(1, 2, 5);
    const QImage before = display->Composition();
    SendFlat(1, 2, kRed);
    Sync();
    const QImage after = display->Composition();
    const QRect d = Division(5);
    EXPECT_TRUE(AllNear(after, d, kRedRgb));
    ExpectUnchangedOutside(before, after, d);
    EXPECT_EQ(display->FramesDrawn(), 1);
    // Only that rectangle is reported for the screen.
    ASSERT_EQ(Changes().size(), 1u);
    EXPECT_EQ(Changes()[0], state.divisions[5].rect.Load());
}

TEST_F(DisplayThreadTest, FramesOfCamerasNotShownChangeNothing) {
    Place(1, 2, 5);
    Place(1, 3, 12);
    const QImage before = display->Composition();
    SendFlat(1, 4, kRed); // in no division
    SendFlat(2, 2, kRed); // another recorder's camera 2
    state.liveDivisionCount = 9;
    SendFlat(1, 3, kRed); // division 12 is not part of 9 divisions
    Sync();
    EXPECT_EQ(display->Composition(), before);
    EXPECT_EQ(display->FramesDrawn(), 0);
    EXPECT_TRUE(display->Drawn());

    state.SetMode(ViewMode::Idle);
    SendFlat(1, 2, kRed);
    Sync();
    EXPECT_EQ(display->Composition(), before);
}

TEST_F(DisplayThreadTest, FieldStackedPicturesShowTheirFirstFieldOnly) {
    struct Case {
        int width, height, shown;
    };
    const Case cases[] = {
        {704, 576, 288}, {704, 480, 240}, {704, 288, 288}, {352, 288, 288}, {352, 240, 240}};
    Place(1, 0, 0);
    for (const Case& c : cases) {
        // Upper half of the shown lines red, lower half green; the second field, grey, must never
        // show.
        SendFrame(1, 0, c.width, c.height, [&c](int row) {
            return row < c.shown / 2 ? kRed : row < c.shown ? kGreen : kGrey;
        });
        Sync();
        const QImage image = display->Composition();
        const QRect d = Division(0);
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_TRUE(AllNear(image, QRect(d.left(), d.top(), d.width(), d.height() / 2 - 2), kRedRgb)) << name;
        EXPECT_TRUE(
            AllNear(image, QRect(d.left(), d.center().y() + 2, d.width(), d.height() / 2 - 2), kGreenRgb))
            << name;
    }
}

TEST_F(DisplayThreadTest, ACovertCameraShowsBlueWithCovertAndNoOtherText) {
    _sDVR_CAMERA_INFO info{};
    info.cameraCount = 4;
    info.cameras[1].covert = 1;
    std::strcpy(info.cameras[1].title, "Vault");
    state.cameraInfo.Set(0, info);
    state.channelLabels.SetLive(1, QStringLiteral("Server:North Gate"), QStringLiteral("Vault"));
    Place(0, 1, 4);
    SendFlat(0, 1, kRed);
    Sync();
    const QImage image = display->Composition();
    const QRect d = Division(4);
    const QColor blue(0, 0, 251);
    EXPECT_TRUE(Near(image.pixel(d.topLeft() + QPoint(3, 3)), blue));
    EXPECT_TRUE(Near(image.pixel(d.bottomRight() - QPoint(3, 3)), blue));
    const QRect covert(d.center().x() - 30, d.center().y(), 70, 18);
    EXPECT_GT(CountWhere(image, covert, IsWhite), 30);
    EXPECT_GT(CountWhere(image, covert, IsShadow), 10);
    // Nothing white elsewhere: the texts of the switches are off.
    const QRect above(d.left(), d.top(), d.width(), covert.top() - d.top() - 1);
    EXPECT_EQ(CountWhere(image, above, IsWhite), 0);
}

TEST_F(DisplayThreadTest, OnScreenTextsFollowTheirSwitches) {
    struct Case {
        const char* name;
        bool osdName, date, resolution, server;
    };
    const Case cases[] = {
        {"name", true, false, false, false},       {"date", false, true, false, false},
        {"resolution", false, false, true, false}, {"server", false, false, false, true},
        {"none", false, false, false, false},
    };
    state.channelLabels.SetLive(16 + 2, QStringLiteral("Server:North Gate"), QStringLiteral("Door"));
    Place(1, 2, 5);
    for (const Case& c : cases) {
        SetOsd(c.osdName, c.date, c.resolution, c.server);
        SendFlat(1, 2, kGrey);
        Sync();
        const QImage image = display->Composition();
        const QRect d = Division(5);
        const struct {
            bool on;
            QRect region;
        } regions[] = {
            {c.osdName, QRect(d.left(), d.top(), 90, 18)},
            {c.date, QRect(d.left(), d.bottom() + 1 - 40, 160, 18)},
            {c.resolution, QRect(d.right() + 1 - 60, d.top(), 60, 18)},
            {c.server, QRect(d.left(), d.bottom() + 1 - 20, 160, 18)},
        };
        for (const auto& r : regions) {
            if (r.on) {
                EXPECT_GT(CountWhere(image, r.region, IsWhite), 20) << c.name;
                EXPECT_GT(CountWhere(image, r.region, IsShadow), 5) << c.name;
            } else {
                EXPECT_TRUE(AllNear(image, r.region, kGreyRgb)) << c.name;
            }
        }
    }
}

TEST_F(DisplayThreadTest, TheSelectedDivisionIsFramedInWhiteByItsNextFrame) {
    Place(1, 2, 5);
    state.lastHitDivision = 5;
    SendFlat(1, 2, kRed);
    Sync();
    QImage image = display->Composition();
    const QRect d = Division(5);
    for (QPoint p : {d.topLeft(), d.topLeft() + QPoint(1, 1), d.bottomRight(),
                     QPoint(d.center().x(), d.top() + 1), QPoint(d.right() - 1, d.center().y())})
        EXPECT_EQ(image.pixel(p), qRgb(255, 255, 255));
    EXPECT_TRUE(Near(image.pixel(d.topLeft() + QPoint(2, 2)), kRedRgb));
    EXPECT_EQ(state.lastHitDivision.load(), -1);

    SendFlat(1, 2, kRed);
    Sync();
    EXPECT_TRUE(Near(display->Composition().pixel(d.topLeft()), kRedRgb));
}

TEST_F(DisplayThreadTest, RedrawPaintsTheNoVideoPictureIntoDivisionsWithoutOne) {
    Place(1, 2, 3);
    Place(1, 4, 7);
    state.channels[16 + 4].active = 0; // placed, quiet
    const QImage before = display->Composition();
    PostToThread(display.get(), WM_DISPLAY_REDRAW);
    Sync();
    const QImage image = display->Composition();
    const QImage noVideo = ClientBitmaps::LoadImage(IDB_NO_VIDEO)
                               .convertToFormat(QImage::Format_RGB32)
                               .scaled(Division(0).size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (int d : {0, 7, 15}) {
        // Smooth scaling may round a few pixels differently from our own.
        const QImage shown = image.copy(Division(d));
        int off = 0;
        for (int y = 0; y < noVideo.height(); ++y)
            for (int x = 0; x < noVideo.width(); ++x)
                off += Near(shown.pixel(x, y), QColor(noVideo.pixel(x, y)), 3) ? 0 : 1;
        EXPECT_EQ(off, 0) << d;
    }
    EXPECT_EQ(image.copy(Division(3)), before.copy(Division(3)));

    // Nothing is painted outside the views that show video.
    state.SetMode(ViewMode::RemoteSetup);
    const std::size_t reported = Changes().size();
    state.channels[16 + 2].active = 0;
    PostToThread(display.get(), WM_DISPLAY_REDRAW);
    Sync();
    EXPECT_EQ(display->Composition(), image);
    EXPECT_EQ(Changes().size(), reported);
}

TEST_F(DisplayThreadTest, DoubleClickZoomsADivisionAndBack) {
    Place(1, 2, 6);
    const WinRect r = state.divisions[6].rect.Load();
    const auto doubleClick = [&](WinPoint p) {
        auto payload = MakePayload<WinPoint>(p);
        const auto* point = &static_cast<PayloadOf<WinPoint>*>(payload.get())->value;
        PostToThread(display.get(), WM_DIVISION_DBLCLICK, 0, reinterpret_cast<std::intptr_t>(point),
                     std::move(payload));
        Sync();
    };
    // An empty division does nothing.
    const WinRect empty = state.divisions[1].rect.Load();
    doubleClick({empty.left + 5, empty.top + 5});
    EXPECT_EQ(state.liveDivisionCount.load(), 16);

    doubleClick({r.left + 5, r.top + 5});
    EXPECT_EQ(state.liveDivisionCount.load(), 1);
    EXPECT_EQ(state.liveZoomedDivision.load(), 6);
    EXPECT_EQ(state.divisions[6].rect.Load(), display->VideoArea());
    ASSERT_FALSE(Ptz().empty());
    EXPECT_TRUE(Ptz().back());

    // The zoomed camera fills the area; another camera changes nothing.
    Place(1, 3, 2);
    const QImage before = display->Composition();
    SendFlat(1, 3, kGreen);
    Sync();
    EXPECT_EQ(display->Composition(), before);
    SendFlat(1, 2, kRed);
    Sync();
    // The double click selected the division, so its first picture is framed.
    const QImage zoomed = display->Composition();
    EXPECT_TRUE(AllNear(zoomed, zoomed.rect().adjusted(2, 2, -2, -2), kRedRgb));
    EXPECT_EQ(zoomed.pixel(0, 0), qRgb(255, 255, 255));

    doubleClick({r.left + 5, r.top + 5});
    EXPECT_EQ(state.liveDivisionCount.load(), 16);
    EXPECT_EQ(state.divisions[6].rect.Load(), r);
    EXPECT_FALSE(Ptz().back());
}

TEST_F(DisplayThreadTest, ADivisionCountChangeLaysOutBlackensAndRedraws) {
    Place(1, 2, 0);
    SendFlat(1, 2, kRed);
    Sync();
    PostToThread(display.get(), WM_SET_DIVISIONS, 0, 4);
    Sync();
    EXPECT_EQ(state.liveDivisionCount.load(), 4);
    EXPECT_EQ(state.liveCountBeforeZoom.load(), 16);
    const QImage image = display->Composition();
    // Division 0 has a picture coming: black until it comes; the others show no video.
    EXPECT_TRUE(AllNear(image, Division(0), QColor(0, 0, 0)));
    EXPECT_FALSE(AllNear(image, Division(1), QColor(0, 0, 0)));
    EXPECT_EQ(Division(1).size(), QSize(424, 321));
    // The whole area goes to the screen once, blackened.
    const auto changes = Changes();
    EXPECT_EQ(std::count(changes.begin(), changes.end(), display->VideoArea()), 1);
}

TEST_F(DisplayThreadTest, RightClickOnAShownCameraAsksForTheContextMenu) {
    Place(1, 2, 6);
    const WinRect r = state.divisions[6].rect.Load();
    const WinRect empty = state.divisions[1].rect.Load();
    const auto click = [&](HitKind kind, WinPoint p) {
        auto payload = MakePayload<WinPoint>(p);
        const auto* point = &static_cast<PayloadOf<WinPoint>*>(payload.get())->value;
        PostToThread(display.get(), WM_DIVISION_CLICK, static_cast<std::uint32_t>(kind),
                     reinterpret_cast<std::intptr_t>(point), std::move(payload));
        Sync();
    };
    click(HitKind::LeftClick, {r.left + 3, r.top + 3});
    click(HitKind::RightClick, {empty.left + 3, empty.top + 3});
    EXPECT_TRUE(window.posted.empty());
    click(HitKind::RightClick, {r.left + 9, r.top + 8});
    ASSERT_EQ(window.posted.size(), 1u);
    EXPECT_EQ(window.posted[0].id, unsigned(WM_DIVISION_CONTEXT_MENU));
    EXPECT_EQ(window.posted[0].wParam, 6u);
    EXPECT_EQ(window.posted[0].point, (WinPoint{r.left + 9, r.top + 8}));
}

TEST_F(DisplayThreadTest, ClearingADivisionEmptiesItAndShowsNoVideo) {
    Place(1, 2, 5);
    SendFlat(1, 2, kRed);
    PostToThread(display.get(), WM_DIVISION_CLEAR, 5);
    Sync();
    EXPECT_EQ(state.divisions[5].assigned.load(), 0);
    EXPECT_EQ(state.channels[18].division.load(), -1);
    EXPECT_EQ(state.channels[18].active.load(), 0);
    const QImage image = display->Composition();
    EXPECT_FALSE(AllNear(image, Division(5), kRedRgb));
    EXPECT_FALSE(AllNear(image, Division(5), QColor(0, 0, 0)));
}

TEST_F(DisplayThreadTest, PauseBlackensAndDropsFramesUntilResume) {
    Place(1, 2, 5);
    display->Pause();
    SendFlat(1, 2, kRed);
    PostToThread(display.get(), WM_DISPLAY_REDRAW);
    Sync();
    const QImage image = display->Composition();
    EXPECT_TRUE(AllNear(image, image.rect(), QColor(0, 0, 0)));
    EXPECT_EQ(display->FramesDrawn(), 0);
    display->Resume();
    SendFlat(1, 2, kRed);
    Sync();
    EXPECT_TRUE(AllNear(display->Composition(), Division(5), kRedRgb));
}

TEST_F(DisplayThreadTest, SearchFramesAreStoredAndRedrawnFromTheStores) {
    RecorderEntry entry{};
    entry.slot = 1;
    entry.cameraCount = 4;
    state.recorders[1] = &entry;
    state.activeRecorder = &entry;
    state.SetPreviousMode(ViewMode::Live);
    state.SetMode(ViewMode::Search);
    display->SetVideoArea(kArea, false);
    EXPECT_EQ(state.searchDivisionCount.load(), 4);
    EXPECT_EQ(state.searchChannels[2].division.load(), 2);

    state.searchCameraMask = 0b1111;
    state.playbackState = PlaybackState::Playing;
    SendFlat(1, 2, kRed);
    Sync();
    const auto searchDivision = [&](int d) { return InImage(state.searchDivisions[d].rect.Load()); };
    EXPECT_TRUE(AllNear(display->Composition(), searchDivision(2), kRedRgb));
    EXPECT_EQ(state.searchDivisions[2].enabled.load(), 1);

    // Paused: a new layout is drawn from the stores, not from the packet.
    state.playbackState = PlaybackState::Paused;
    {
        std::lock_guard lock(display->FrameMutex());
        FramePacket().slot = -1;
    }
    PostToThread(display.get(), WM_SET_DIVISIONS, 0, 1);
    state.searchZoomedDivision = 2;
    Sync();
    EXPECT_EQ(state.searchDivisionCount.load(), 1);
    PostToThread(display.get(), WM_DISPLAY_REDRAW_PAUSED);
    Sync();
    EXPECT_TRUE(AllNear(display->Composition(), searchDivision(2), kRedRgb));

    display->ClearSearchStores();
    display->Pause();
    display->Resume();
    PostToThread(display.get(), WM_DISPLAY_REDRAW_PAUSED);
    Sync();
    EXPECT_TRUE(AllNear(display->Composition(), searchDivision(2), QColor(0, 0, 0)));
    state.activeRecorder = nullptr;
    state.recorders[1] = nullptr;
}

TEST_F(DisplayThreadTest, TheVideoWidgetShowsTheComposition) {
    Place(1, 2, 5);
    const WinRect r = state.divisions[5].rect.Load();
    {
        CVideoAreaWidget widget;
        widget.setGeometry(kArea.left, kArea.top, kArea.Width(), kArea.Height());
        widget.show();
        widget.SetDisplay(display.get());
        SendFlat(1, 2, kRed);
        QElapsedTimer guard;
        guard.start();
        while (display->FramesDrawn() < 1 && guard.elapsed() < 20000)
            QThread::msleep(1);
        QCoreApplication::processEvents();
        const QImage shown = widget.grab().toImage();
        const QPoint centre = widget.mapFromGlobal(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        EXPECT_TRUE(Near(shown.pixel(centre), kRedRgb));
        // The window's row above the composition stays black.
        EXPECT_EQ(shown.pixel(5, 0), qRgb(0, 0, 0));

        widget.SetDisplay(nullptr);
        EXPECT_EQ(widget.grab().toImage().pixel(centre), qRgb(0, 0, 0));
        widget.SetDisplay(display.get());
        // Frames keep coming while the widget goes away.
        for (int i = 0; i < 5; ++i)
            SendFlat(1, 2, kGreen);
    }
    display->SetVideoWidget(&video);
    SendFlat(1, 2, kRed);
    Sync();
    EXPECT_TRUE(AllNear(display->Composition(), Division(5), kRedRgb));
}

TEST(DisplayPreparation, AFailedPreparationTellsTheMainWindow) {
    SharedState state;
    WindowStub window;
    CDirectXDisplay::FailPreparationForTests(true);
    CDirectXDisplay display(state, &window, kArea, false);
    CDirectXDisplay::FailPreparationForTests(false);
    EXPECT_FALSE(display.IsInitialised());
    EXPECT_FALSE(display.Start());
    QCoreApplication::processEvents();
    ASSERT_EQ(window.posted.size(), 1u);
    EXPECT_EQ(window.posted[0].id, unsigned(WM_DISPLAY_INIT_FAILED));
}

} // namespace
