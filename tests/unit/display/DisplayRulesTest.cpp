#include "display/DisplayRules.h"
#include "app/DivisionModel.h"

#include <gtest/gtest.h>

namespace {

constexpr WinRect kArea{100, 50, 948, 694};

// A state laid out in 16 live divisions and 4 search divisions, with one recorder of 8 cameras
// active in slot 1.
class DisplayRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        entry.slot = 1;
        entry.cameraCount = 8;
        s.recorders[1] = &entry;
        s.activeRecorder = &entry;
        LayoutDivisions(s, 16, kArea);
        for (int i = 0; i < kDivisionCount; ++i)
            s.searchChannels[i].division = i;
        LayoutSearchDivisions(s, 9, kArea);
        s.searchDivisionCount = 9;
    }

    // Camera `camera` of the recorder in slot 1 shown in division d.
    void Place(int camera, int d) {
        const int slot = 16 + camera;
        s.divisions[d].assigned = 1;
        s.divisions[d].slot = slot;
        s.channels[slot].division = d;
        s.channels[slot].active = 1;
    }

    SharedState s;
    RecorderEntry entry{};
};

TEST_F(DisplayRulesTest, LiveFramesGoToTheirAssignedDivisionWithinTheCount) {
    s.SetMode(ViewMode::Live);
    Place(2, 5);
    Place(3, 12);

    FrameRoute r = RouteFrame(s, 1, 2);
    EXPECT_TRUE(r.draw);
    EXPECT_EQ(r.division, 5);
    EXPECT_EQ(r.channel, 18);
    EXPECT_EQ(r.rect, s.divisions[5].rect.Load());
    EXPECT_FALSE(r.search);

    // A camera in no division is marked active and dropped.
    EXPECT_FALSE(RouteFrame(s, 1, 7).draw);
    EXPECT_EQ(s.channels[23].active.load(), 1);

    // Division 12 lies beyond a 9-division layout.
    s.liveDivisionCount = 9;
    EXPECT_FALSE(RouteFrame(s, 1, 3).draw);
    EXPECT_TRUE(RouteFrame(s, 1, 2).draw);

    // Out-of-range packets are dropped.
    EXPECT_FALSE(RouteFrame(s, -1, 2).draw);
    EXPECT_FALSE(RouteFrame(s, 16, 2).draw);
    EXPECT_FALSE(RouteFrame(s, 1, 16).draw);
}

TEST_F(DisplayRulesTest, OneDivisionShowsOnlyTheZoomedCamera) {
    s.SetMode(ViewMode::FullScreen);
    Place(2, 5);
    Place(3, 6);
    s.liveDivisionCount = 1;
    s.liveZoomedDivision = 6;
    LayoutDivisions(s, 1, kArea);
    EXPECT_FALSE(RouteFrame(s, 1, 2).draw);
    const FrameRoute r = RouteFrame(s, 1, 3);
    EXPECT_TRUE(r.draw);
    EXPECT_EQ(r.rect, kArea);
}

TEST_F(DisplayRulesTest, OtherViewsDropEveryFrame) {
    Place(2, 5);
    for (ViewMode m : {ViewMode::Idle, ViewMode::RemoteSetup, ViewMode::LocalSetup}) {
        s.SetMode(m);
        EXPECT_FALSE(RouteFrame(s, 1, 2).draw) << static_cast<int>(m);
    }
}

TEST_F(DisplayRulesTest, CovertCamerasAreCovertOutsideSearchOnly) {
    _sDVR_CAMERA_INFO info{};
    info.cameraCount = 8;
    info.cameras[2].covert = 1;
    s.cameraInfo.Set(1, info);
    Place(2, 5);
    Place(3, 6);
    s.SetMode(ViewMode::Live);
    EXPECT_TRUE(RouteFrame(s, 1, 2).covert);
    EXPECT_FALSE(RouteFrame(s, 1, 3).covert);

    s.SetMode(ViewMode::Search);
    s.playbackState = PlaybackState::Playing;
    s.searchDivisions[2].enabled = 1;
    const FrameRoute r = RouteFrame(s, 1, 2);
    EXPECT_TRUE(r.draw);
    EXPECT_FALSE(r.covert);
}

TEST_F(DisplayRulesTest, TheSelectedDivisionIsOutlinedByItsNextFrameOnly) {
    s.SetMode(ViewMode::Live);
    Place(2, 5);
    s.lastHitDivision = 5;
    EXPECT_TRUE(RouteFrame(s, 1, 2).outline);
    EXPECT_EQ(s.lastHitDivision.load(), -1);
    EXPECT_FALSE(RouteFrame(s, 1, 2).outline);

    // Another division's frame leaves the selection alone.
    Place(3, 6);
    s.lastHitDivision = 5;
    EXPECT_FALSE(RouteFrame(s, 1, 3).outline);
    EXPECT_EQ(s.lastHitDivision.load(), 5);
}

TEST_F(DisplayRulesTest, SearchFramesNeedPlaybackAndAnEnabledDivision) {
    s.SetMode(ViewMode::Search);
    s.playbackState = PlaybackState::Stopped;
    s.searchDivisions[4].enabled = 1;
    EXPECT_FALSE(RouteFrame(s, 1, 4).draw);
    EXPECT_EQ(s.searchChannels[4].active.load(), 0);

    s.playbackState = PlaybackState::Paused; // paused pictures are still drawn
    FrameRoute r = RouteFrame(s, 1, 4);
    EXPECT_TRUE(r.draw);
    EXPECT_TRUE(r.search);
    EXPECT_EQ(r.division, 4);
    EXPECT_EQ(r.rect, s.searchDivisions[4].rect.Load());
    EXPECT_EQ(s.searchChannels[4].active.load(), 1);

    s.searchDivisions[4].enabled = 0;
    EXPECT_FALSE(RouteFrame(s, 1, 4).draw);

    // One search division: only the zoomed camera.
    s.searchDivisionCount = 1;
    s.searchZoomedDivision = 3;
    s.searchDivisions[3].enabled = 1;
    s.searchDivisions[4].enabled = 1;
    EXPECT_TRUE(RouteFrame(s, 1, 3).draw);
    EXPECT_FALSE(RouteFrame(s, 1, 4).draw);
}

TEST_F(DisplayRulesTest, SearchFramesEnableTheirCameraAndDisableTheUnselected) {
    s.SetMode(ViewMode::Search);
    for (int c = 0; c < 8; ++c)
        s.searchDivisions[c].enabled = 1;
    s.searchCameraMask = 0b0000'0101; // cameras 0 and 2 selected
    NoteSearchFrame(s, 6);
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(s.searchDivisions[c].enabled.load(), (c == 0 || c == 2 || c == 6) ? 1 : 0) << c;
    EXPECT_EQ(s.searchChannels[6].active.load(), 1);
    // Beyond the recorder's cameras nothing is touched.
    s.searchDivisions[10].enabled = 1;
    NoteSearchFrame(s, 0);
    EXPECT_EQ(s.searchDivisions[10].enabled.load(), 1);
}

TEST_F(DisplayRulesTest, RedrawPaintsDivisionsWithoutAPictureAndFramesTheSelection) {
    s.SetMode(ViewMode::Live);
    s.liveDivisionCount = 4;
    LayoutDivisions(s, 4, kArea);
    Place(0, 1); // shows a picture
    Place(1, 2); // placed, but its channel went quiet
    s.channels[17].active = 0;
    s.lastHitDivision = 3;

    const EmptyDivisions e = FindEmptyDivisions(s);
    ASSERT_EQ(e.noVideo.size(), 3u);
    EXPECT_EQ(e.noVideo[0], s.divisions[0].rect.Load());
    EXPECT_EQ(e.noVideo[1], s.divisions[2].rect.Load());
    EXPECT_EQ(e.noVideo[2], s.divisions[3].rect.Load());
    EXPECT_EQ(e.outlined, 2);
    EXPECT_EQ(s.lastHitDivision.load(), -1);
}

TEST_F(DisplayRulesTest, RedrawOfOneDivisionAndOfOtherViews) {
    s.SetMode(ViewMode::Live);
    Place(0, 7);
    s.liveDivisionCount = 1;
    s.liveZoomedDivision = 7;
    LayoutDivisions(s, 1, kArea);
    EXPECT_TRUE(FindEmptyDivisions(s).noVideo.empty());

    s.channels[16].active = 0;
    s.lastHitDivision = 2; // whatever was selected, the one division is framed
    EmptyDivisions e = FindEmptyDivisions(s);
    ASSERT_EQ(e.noVideo.size(), 1u);
    EXPECT_EQ(e.noVideo[0], kArea);
    EXPECT_EQ(e.outlined, 0);

    s.SetMode(ViewMode::Idle);
    EXPECT_TRUE(FindEmptyDivisions(s).noVideo.empty());

    s.SetMode(ViewMode::Search);
    s.searchDivisionCount = 4;
    LayoutSearchDivisions(s, 4, kArea);
    s.searchDivisions[1].enabled = 1;
    e = FindEmptyDivisions(s);
    ASSERT_EQ(e.noVideo.size(), 3u);
    EXPECT_EQ(e.outlined, -1);
}

} // namespace
