#include "app/DivisionModel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

class RecordingMarker : public ITreeMarker {
public:
    void MarkTreeItem(TreeItemHandle item, bool shown) override { marks[item] = shown; }
    std::map<TreeItemHandle, bool> marks;
};

// A state with a 16-division live layout over a 400 x 300 area at (100, 50), and camera nodes for
// the recorders the test connects.
class DivisionModelTest : public ::testing::Test {
protected:
    static constexpr WinRect kArea{100, 50, 500, 350};

    DivisionModelTest() {
        state.SetMode(ViewMode::Live);
        LayoutDivisions(state, 16, kArea);
    }

    // Nodes for every camera of a recorder in `recorderSlot`; their tree items are distinct
    // addresses the marker records.
    RecorderEntry& Connect(int recorderSlot, int cameras) {
        auto entry = std::make_unique<RecorderEntry>();
        entry->slot = recorderSlot;
        entry->cameraCount = cameras;
        for (int c = 0; c < cameras; ++c) {
            auto node = std::make_unique<CameraNode>();
            node->slot = recorderSlot * 16 + c;
            node->recorderSlot = recorderSlot;
            node->treeItem = node.get();
            state.cameraNodes[node->slot] = node.get();
            nodes.push_back(std::move(node));
        }
        entries.push_back(std::move(entry));
        return *entries.back();
    }

    CameraNode& Node(int slot) { return *state.cameraNodes[slot].load(); }

    // The centre of a division in screen coordinates.
    WinPoint Centre(int division) const {
        const WinRect r = state.divisions[division].rect.Load();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    int SlotIn(int division) const {
        return state.divisions[division].assigned.load() ? state.divisions[division].slot.load() : -1;
    }

    SharedState state;
    RecordingMarker marker;
    std::vector<std::unique_ptr<CameraNode>> nodes;
    std::vector<std::unique_ptr<RecorderEntry>> entries;
};

TEST(DivisionCellTest, GridTable) {
    const WinRect area{10, 20, 410, 320}; // 400 x 300
    struct Case {
        int count, index;
        WinRect expected;
    };
    const Case cases[] = {
        {1, 0, {10, 20, 410, 320}},     {1, 15, {10, 20, 410, 320}},  {4, 0, {10, 20, 210, 170}},
        {4, 3, {210, 170, 410, 320}},   {9, 4, {143, 120, 276, 220}}, {16, 5, {110, 95, 210, 170}},
        {16, 15, {310, 245, 410, 320}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DivisionCell(c.count, c.index, area, true), c.expected) << c.count << "/" << c.index;
}

TEST(DivisionCellTest, FourDivisionsRepeatTheirCellsInLaterRecords) {
    const WinRect area{0, 0, 640, 480};
    for (int i = 4; i < 16; ++i)
        EXPECT_EQ(DivisionCell(4, i, area, true), DivisionCell(4, i % 4, area, true)) << i;
}

TEST(DivisionCellTest, NineDivisionsBottomRowStretchesOnlyInTheLiveLayout) {
    const WinRect area{0, 0, 300, 301}; // 301 is not a multiple of 3
    SharedState s;
    LayoutDivisions(s, 9, area);
    LayoutSearchDivisions(s, 9, area);
    for (int i = 6; i <= 8; ++i) {
        EXPECT_EQ(s.divisions[i].rect.Load().bottom, 301) << i;
        EXPECT_EQ(s.searchDivisions[i].rect.Load().bottom, 300) << i;
    }
    EXPECT_EQ(s.divisions[5].rect.Load().bottom, 200);
    // Records beyond nine lie below the area.
    EXPECT_GE(s.divisions[9].rect.Load().top, 300);
}

TEST_F(DivisionModelTest, SharedBorderBelongsToTheLowerIndex) {
    Connect(0, 16);
    for (int c = 0; c < 16; ++c)
        PlaceCamera(state, Centre(c), Node(c), marker);
    const WinRect d0 = state.divisions[0].rect.Load();
    const WinRect d5 = state.divisions[5].rect.Load();
    // The right edge of division 0 is the left edge of division 1.
    EXPECT_EQ(HitTestDivision(state, {d0.right, d0.top + 5}, HitKind::LeftClick), 0);
    // The corner shared by divisions 0, 1, 4 and 5.
    EXPECT_EQ(HitTestDivision(state, {d5.left, d5.top}, HitKind::LeftClick), 0);
    EXPECT_EQ(HitTestDivision(state, {d5.left + 1, d5.top + 1}, HitKind::LeftClick), 5);
    EXPECT_EQ(state.lastHitSlot.load(), 5);
    EXPECT_EQ(HitTestDivision(state, {kArea.left - 1, kArea.top}, HitKind::LeftClick), -1);
}

TEST_F(DivisionModelTest, ClicksNeedAnAssignedDivisionButDraggingDoesNot) {
    Connect(0, 4);
    PlaceCamera(state, Centre(3), Node(1), marker);
    for (HitKind kind : {HitKind::LeftClick, HitKind::RightClick, HitKind::DoubleClick})
        EXPECT_EQ(HitTestDivision(state, Centre(2), kind), -1) << static_cast<int>(kind);
    EXPECT_EQ(HitTestDivision(state, Centre(2), HitKind::DragOver), 2);
    EXPECT_EQ(state.lastHitDivision.load(), 2);
    EXPECT_EQ(HitTestDivision(state, Centre(3), HitKind::RightClick), 3);
    EXPECT_EQ(state.lastHitSlot.load(), 1);
}

TEST_F(DivisionModelTest, HitTestsOutsideLiveViewsFindNothing) {
    Connect(0, 4);
    PlaceCamera(state, Centre(0), Node(0), marker);
    for (ViewMode mode : {ViewMode::Idle, ViewMode::RemoteSetup, ViewMode::LocalSetup}) {
        state.SetMode(mode);
        EXPECT_EQ(HitTestDivision(state, Centre(0), HitKind::LeftClick), -1);
    }
    state.SetMode(ViewMode::FullScreen);
    EXPECT_EQ(HitTestDivision(state, Centre(0), HitKind::LeftClick), 0);
}

TEST_F(DivisionModelTest, RgbDisplayTestsInClientCoordinates) {
    Connect(0, 4);
    state.displayMode = static_cast<int>(DisplayMode::Rgb);
    state.windowOrigin = {1000, 2000, 2024, 2768};
    PlaceCamera(state, {1000 + Centre(1).x, 2000 + 20 + Centre(1).y}, Node(0), marker);
    EXPECT_EQ(SlotIn(1), 0);
    // Over the whole screen the RGB display's rectangles are screen rectangles again.
    state.SetMode(ViewMode::FullScreen);
    EXPECT_EQ(HitTestDivision(state, Centre(1), HitKind::LeftClick), 1);
}

TEST_F(DivisionModelTest, SearchHitTestTakesEnabledDivisionsOfTheActiveRecorder) {
    RecorderEntry& recorder = Connect(0, 4);
    state.activeRecorder = &recorder;
    state.SetMode(ViewMode::Search);
    LayoutSearchDivisions(state, 4, kArea);
    const WinRect d1 = state.searchDivisions[1].rect.Load();
    const WinPoint inOne{d1.left + 10, d1.top + 10};
    EXPECT_EQ(HitTestDivision(state, inOne, HitKind::DoubleClick), -1);
    state.searchDivisions[1].enabled = 1;
    EXPECT_EQ(HitTestDivision(state, inOne, HitKind::DoubleClick), 1);
    EXPECT_EQ(state.lastHitDivision.load(), 1);
}

TEST_F(DivisionModelTest, SixteenCameraRecorderDroppedOnDivisionFiveWrapsAround) {
    RecorderEntry& recorder = Connect(2, 16);
    PlaceRecorder(state, Centre(5), recorder, marker);
    for (int c = 0; c < 16; ++c) {
        const int division = (5 + c) % 16;
        EXPECT_EQ(SlotIn(division), 32 + c) << "division " << division;
        EXPECT_EQ(state.channels[32 + c].division.load(), division);
        EXPECT_EQ(state.channels[32 + c].active.load(), 1);
        EXPECT_TRUE(marker.marks[&Node(32 + c)]);
    }
}

TEST_F(DivisionModelTest, EightCameraRecorderDroppedOnDivisionTwelveFillsTwelveToThree) {
    RecorderEntry& recorder = Connect(1, 8);
    PlaceRecorder(state, Centre(12), recorder, marker);
    const int expected[16] = {20, 21, 22, 23, -1, -1, -1, -1, -1, -1, -1, -1, 16, 17, 18, 19};
    for (int d = 0; d < 16; ++d)
        EXPECT_EQ(SlotIn(d), expected[d]) << "division " << d;
}

TEST_F(DivisionModelTest, DroppingAShownCameraMovesIt) {
    Connect(0, 4);
    PlaceCamera(state, Centre(2), Node(3), marker);
    PlaceCamera(state, Centre(7), Node(3), marker);
    EXPECT_EQ(SlotIn(2), -1);
    EXPECT_EQ(state.divisions[2].slot.load(), -1);
    EXPECT_EQ(SlotIn(7), 3);
    EXPECT_EQ(state.channels[3].division.load(), 7);
    EXPECT_TRUE(marker.marks[&Node(3)]);
}

TEST_F(DivisionModelTest, DroppingOnAnOccupiedDivisionReplacesAndUnmarks) {
    Connect(0, 4);
    PlaceCamera(state, Centre(4), Node(0), marker);
    PlaceCamera(state, Centre(4), Node(1), marker);
    EXPECT_EQ(SlotIn(4), 1);
    EXPECT_EQ(state.channels[0].division.load(), -1);
    EXPECT_EQ(state.channels[0].active.load(), 0);
    EXPECT_FALSE(marker.marks[&Node(0)]);
    EXPECT_TRUE(marker.marks[&Node(1)]);
}

TEST_F(DivisionModelTest, DropsOutsideTheAreaOrOfNothingChangeNothing) {
    RecorderEntry& recorder = Connect(0, 4);
    PlaceRecorder(state, {0, 0}, recorder, marker);
    RecorderEntry empty{};
    empty.cameraCount = 0;
    PlaceRecorder(state, Centre(0), empty, marker);
    for (int d = 0; d < 16; ++d)
        EXPECT_EQ(SlotIn(d), -1);
    EXPECT_TRUE(marker.marks.empty());
}

TEST_F(DivisionModelTest, OneDivisionLayoutOnlyHitsTheZoomedDivision) {
    Connect(0, 16);
    PlaceRecorder(state, Centre(0), *entries.back(), marker);
    state.liveZoomedDivision = 6;
    ApplyDivisionCount(state, 1, kArea, kArea);
    EXPECT_EQ(DropHitTest(state, {kArea.left + 1, kArea.top + 1}), 6);
    EXPECT_EQ(HitTestDivision(state, {kArea.left + 1, kArea.top + 1}, HitKind::RightClick), 6);
    state.liveZoomedDivision = -1;
    EXPECT_EQ(DropHitTest(state, {kArea.left + 1, kArea.top + 1}), -1);
}

TEST_F(DivisionModelTest, ClearDivisionAndClearSlot) {
    Connect(0, 4);
    PlaceCamera(state, Centre(1), Node(0), marker);
    PlaceCamera(state, Centre(2), Node(1), marker);

    ClearDivision(state, 1, marker);
    EXPECT_EQ(SlotIn(1), -1);
    EXPECT_EQ(state.divisions[1].slot.load(), -1);
    EXPECT_EQ(state.channels[0].division.load(), -1);
    EXPECT_FALSE(marker.marks[&Node(0)]);

    ClearSlot(state, 1, marker);
    EXPECT_EQ(state.divisions[2].assigned.load(), 0);
    EXPECT_EQ(state.channels[1].division.load(), -1);
    EXPECT_EQ(state.channels[1].active.load(), 0);
    EXPECT_FALSE(marker.marks[&Node(1)]);

    // Clearing what is already empty, or out of range, is harmless.
    ClearDivision(state, 1, marker);
    ClearDivision(state, 99, marker);
    ClearSlot(state, -1, marker);
}

TEST_F(DivisionModelTest, SetAllActiveCoversLiveAndSearchChannels) {
    SetAllActive(state, true);
    EXPECT_EQ(state.channels[255].active.load(), 1);
    EXPECT_EQ(state.searchChannels[15].active.load(), 1);
    SetAllActive(state, false);
    EXPECT_EQ(state.channels[0].active.load(), 0);
    EXPECT_EQ(state.searchChannels[0].active.load(), 0);
}

TEST_F(DivisionModelTest, DoubleClickZoomsInAndBackInANineDivisionLayout) {
    Connect(0, 16);
    PlaceRecorder(state, Centre(0), *entries.back(), marker);
    ApplyDivisionCount(state, 9, kArea, kArea);
    const WinPoint inFour = Centre(4);

    const int zoomIn = ZoomCountForDoubleClick(state, inFour);
    EXPECT_EQ(zoomIn, 1);
    EXPECT_EQ(state.liveZoomedDivision.load(), 4);
    EXPECT_EQ(state.ptzCamera.load(), &Node(4));
    ApplyDivisionCount(state, zoomIn, kArea, kArea);
    EXPECT_EQ(state.liveDivisionCount.load(), 1);

    const int zoomOut = ZoomCountForDoubleClick(state, {kArea.left + 3, kArea.top + 3});
    EXPECT_EQ(zoomOut, 9);
    ApplyDivisionCount(state, zoomOut, kArea, kArea);
    EXPECT_EQ(state.liveDivisionCount.load(), 9);
}

TEST_F(DivisionModelTest, ClearingTheZoomedCameraOrAnotherOneLeavesOnlyTheShownTargetSteerable) {
    Connect(0, 16);
    PlaceRecorder(state, Centre(0), *entries.back(), marker);
    ApplyDivisionCount(state, 4, kArea, kArea);
    ASSERT_EQ(ZoomCountForDoubleClick(state, Centre(2)), 1);
    ASSERT_EQ(state.ptzCamera.load(), &Node(2));
    // Another camera going leaves the target as it is; the target's own going clears it, by its
    // division or by its slot.
    ClearSlot(state, 5, marker);
    ClearDivision(state, 1, marker);
    EXPECT_EQ(state.ptzCamera.load(), &Node(2));
    ClearDivision(state, 2, marker);
    EXPECT_EQ(state.ptzCamera.load(), nullptr);

    ASSERT_EQ(ZoomCountForDoubleClick(state, Centre(3)), 1);
    ASSERT_EQ(state.ptzCamera.load(), &Node(3));
    ClearSlot(state, 3, marker);
    EXPECT_EQ(state.ptzCamera.load(), nullptr);
}

TEST_F(DivisionModelTest, DoubleClickOnAnEmptyDivisionDoesNothing) {
    EXPECT_EQ(ZoomCountForDoubleClick(state, Centre(3)), 0);
    EXPECT_EQ(state.liveZoomedDivision.load(), -1);
}

TEST_F(DivisionModelTest, DivisionCountChangeByMode) {
    // Eight is laid out as nine; an unchanged count lays nothing out.
    DivisionCountChange change = ApplyDivisionCount(state, 8, kArea, kArea);
    EXPECT_TRUE(change.laidOut);
    EXPECT_EQ(state.liveDivisionCount.load(), 9);
    EXPECT_EQ(state.liveCountBeforeZoom.load(), 16);
    EXPECT_FALSE(ApplyDivisionCount(state, 9, kArea, kArea).laidOut);

    EXPECT_TRUE(ApplyDivisionCount(state, 1, kArea, kArea).showPtzControls);
    state.SetMode(ViewMode::FullScreen);
    EXPECT_FALSE(ApplyDivisionCount(state, 4, kArea, kArea).showPtzControls);

    state.SetMode(ViewMode::Search);
    change = ApplyDivisionCount(state, 1, kArea, kArea);
    EXPECT_TRUE(change.laidOut);
    EXPECT_EQ(state.searchDivisionCount.load(), 1);
    EXPECT_EQ(state.liveDivisionCount.load(), 4);

    state.SetMode(ViewMode::Idle);
    EXPECT_FALSE(ApplyDivisionCount(state, 16, kArea, kArea).laidOut);
}

TEST(DivisionCommandTest, WhichCountCommandsActInWhichMode) {
    struct Case {
        ViewMode mode;
        int liveCount;
        int command;
        bool acts;
    };
    const Case cases[] = {
        {ViewMode::Live, 4, 16, true},        {ViewMode::Live, 16, 16, false},
        {ViewMode::Live, 16, 9, true},        {ViewMode::Search, 16, 4, true},
        {ViewMode::Search, 16, 9, false},     {ViewMode::Search, 4, 16, false},
        {ViewMode::Idle, 16, 1, true},        {ViewMode::Idle, 16, 9, false},
        {ViewMode::FullScreen, 4, 16, false}, {ViewMode::RemoteSetup, 16, 4, true},
    };
    for (const Case& c : cases) {
        SharedState s;
        s.SetMode(c.mode);
        s.liveDivisionCount = c.liveCount;
        EXPECT_EQ(DivisionCommandActs(s, c.command), c.acts)
            << "mode " << static_cast<int>(c.mode) << " count " << c.liveCount << " command " << c.command;
    }
}

TEST(DoubleClickGateTest, LiveModeTakesOneDoubleClickPerFrame) {
    SharedState s;
    EXPECT_FALSE(TakeDoubleClick(s)) << "an empty server list takes no double click";
    s.recorderCount = 1;
    s.SetMode(ViewMode::Live);
    EXPECT_TRUE(TakeDoubleClick(s));
    EXPECT_FALSE(TakeDoubleClick(s));
    s.doubleClickArmed = 1; // a connection thread handed a frame on
    EXPECT_TRUE(TakeDoubleClick(s));

    s.SetMode(ViewMode::Search);
    s.doubleClickArmed = 1;
    EXPECT_TRUE(TakeDoubleClick(s));
    EXPECT_TRUE(TakeDoubleClick(s));
}

} // namespace
