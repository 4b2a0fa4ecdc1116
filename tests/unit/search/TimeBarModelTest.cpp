#include "search/TimeBarModel.h"
#include "search/DayMap.h"

#include <array>
#include <bit>
#include <gtest/gtest.h>
#include <optional>

namespace {

using Model = TimeBarModel;
using Scroll = TimeBarModel::Scroll;

TEST(TimeBarModel, APointOnTheBarIsTheMinuteUnderTheCursorsCentre) {
    const struct {
        int x, minute;
        bool reported;
    } kCases[] = {
        {99, -2, false},    // left of the bar
        {100, 0, true},     // the bar's left edge
        {101, 2, true},     // 15 / 7, truncated
        {107, 15, true},    // the second quarter hour begins
        {184, 180, true},   // 03:00
        {436, 720, true},   // noon
        {771, 1437, true},  // the bar's last pixel
        {772, 1440, true},  // the end of the day, reported for the window to ignore
        {773, 1442, false}, // past it, where only a drag gets to
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(Model::MinuteForCentre(c.x), c.minute) << "x " << c.x;
        Model model;
        // A click puts the cursor's centre under the pointer.
        model.MoveCursorTo(c.x - Model::kCursorWidth / 2);
        const std::optional<int> reported = model.ReportCursor();
        EXPECT_EQ(reported.has_value(), c.reported) << "x " << c.x;
        EXPECT_EQ(model.CursorMinute(), c.reported ? c.minute : 0) << "x " << c.x;
    }
}

TEST(TimeBarModel, AMinuteSetsTheCursorWhereItsCentreReadsTheMinuteBack) {
    const struct {
        int minute, left;
    } kCases[] = {{0, 97}, {1, 97}, {15, 104}, {720, 433}, {1439, 768}, {1440, 769}};
    for (const auto& c : kCases) {
        Model model;
        model.SetCursorMinute(c.minute);
        EXPECT_EQ(model.CursorLeft(), c.left) << c.minute;
        EXPECT_EQ(model.CursorRect(), QRect(c.left, 12, 6, 16)) << c.minute;
        EXPECT_EQ(model.CursorMinute(), c.minute);
        // Truncated twice, the centre may read up to two minutes early, never late.
        const int back = Model::MinuteForCentre(model.CursorLeft() + 3);
        EXPECT_LE(back, c.minute);
        EXPECT_GE(back, c.minute - 2);
    }
    Model model;
    EXPECT_FALSE(model.SetCursorMinute(0));
    EXPECT_TRUE(model.SetCursorMinute(1));
}

TEST(TimeBarModel, MarkMinutesActsOnlyWithinItsBounds) {
    struct Case {
        const char* what;
        int cameras, camera, first, end;
        int marked; // minutes of the camera marked afterwards
    };
    const Case kCases[] = {
        {"a quarter hour", 16, 3, 15, 30, 15},
        {"the whole day", 16, 15, 0, 1440, 1440},
        {"the day's last minute", 16, 0, 1439, 1440, 1},
        {"camera beyond the recorder", 4, 4, 0, 15, 0},
        {"negative camera", 16, -1, 0, 15, 0},
        {"camera 16", 16, 16, 0, 15, 0},
        {"first minute negative", 16, 2, -1, 15, 0},
        {"first minute 1440", 16, 2, 1440, 1440, 0},
        {"end past the day", 16, 2, 1430, 1441, 0},
        {"empty range", 16, 2, 30, 30, 0},
        {"reversed range", 16, 2, 30, 15, 0},
    };
    for (const Case& c : kCases) {
        Model model;
        model.SetCameraCount(c.cameras);
        model.MarkMinutes(c.camera, c.first, c.end, 1);
        int marked = 0;
        for (int cam = 0; cam < Model::kCameras; ++cam)
            for (int m = 0; m < Model::kMinutesPerDay; ++m)
                marked += model.Flag(cam, m) != 0;
        EXPECT_EQ(marked, c.marked) << c.what;
        EXPECT_EQ(model.HasMarks(), c.marked > 0) << c.what;
    }
}

TEST(TimeBarModel, ClearingACameraLeavesTheOthers) {
    Model model;
    model.MarkMinutes(1, 0, 60, 1);
    model.MarkMinutes(2, 60, 120, 1);
    model.ClearChannelMarks(1);
    EXPECT_FALSE(model.IsQuarterMarked(1, 0));
    EXPECT_TRUE(model.IsQuarterMarked(2, 4));
    EXPECT_EQ(model.MarkedRanges(2), (std::vector<std::pair<int, int>>{{60, 120}}));
}

TEST(DayMap, LogTimesFallInTheirQuarterHours) {
    const struct {
        std::int64_t seconds;
        int slot;
    } kCases[] = {
        {0, 0}, {899, 0}, {900, 1}, {12 * 3600, 48}, {86399, 95}, {86400, -1}, {-1, -1},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(DayMap::SlotOf(c.seconds), c.slot) << c.seconds;
}

TEST(DayMap, EntriesMarkTheirCamerasAndTheBarShowsThemAsQuarterHours) {
    std::array<std::uint8_t, DayMap::kSize> map{};
    // 23:59:59 on camera 2, exactly 00:15:00 on camera 17 of a 16-camera recorder (camera 1), and
    // an entry from the next day that is skipped.
    EXPECT_TRUE(DayMap::MarkEntry(map.data(), 2, 16, 23 * 3600 + 59 * 60 + 59));
    EXPECT_TRUE(DayMap::MarkEntry(map.data(), 17, 16, 15 * 60));
    EXPECT_FALSE(DayMap::MarkEntry(map.data(), 3, 16, 86400));
    Model model;
    model.MarkMinutes(1, 600, 700, 1); // yesterday's marks go
    model.ApplyDayMap(map.data(), 16);
    const struct {
        int camera, minute;
        bool marked;
    } kMinutes[] = {
        {2, 1424, false}, {2, 1425, true}, {2, 1439, true}, {1, 14, false}, {1, 15, true},
        {1, 29, true},    {1, 30, false},  {1, 650, false}, {3, 0, false},
    };
    for (const auto& m : kMinutes)
        EXPECT_EQ(model.Flag(m.camera, m.minute) != 0, m.marked) << m.camera << " " << m.minute;
    EXPECT_EQ(model.FirstRecordedMinute(), 15);
    EXPECT_EQ(model.LastRecordedMinute(), 1439);
}

TEST(DayMap, ADayMapForFourCamerasLeavesTheOtherRowsAlone) {
    std::array<std::uint8_t, DayMap::kSize> map{};
    map.fill(1);
    Model model;
    model.SetCameraCount(4);
    model.ApplyDayMap(map.data(), 4);
    EXPECT_TRUE(model.IsQuarterMarked(3, 95));
    EXPECT_FALSE(model.IsQuarterMarked(4, 0));
}

TEST(TimeBarModel, EmptyDayHasNoFirstOrLastRecording) {
    Model model;
    EXPECT_FALSE(model.FirstRecordedMinute().has_value());
    EXPECT_FALSE(model.LastRecordedMinute().has_value());
    EXPECT_FALSE(model.HasMarks());
}

TEST(TimeBarModel, FirstAndLastRecordingLookAtEveryCamera) {
    Model model;
    model.MarkMinutes(9, 300, 315, 1);
    model.MarkMinutes(0, 600, 615, 1);
    EXPECT_EQ(model.FirstRecordedMinute(), 300);
    EXPECT_EQ(model.LastRecordedMinute(), 614);
}

TEST(TimeBarModel, ScrollingFollowsTheRowsAndStopsAtTheEnds) {
    struct Step {
        Scroll code;
        int thumb;
        int row, position;
    };
    struct Case {
        const char* what;
        int cameras;
        std::vector<Step> steps;
    };
    const Case kCases[] = {
        {"4 cameras never move",
         4,
         {{Scroll::LineDown, 0, 0, 1600},
          {Scroll::LineUp, 0, 0, 0},
          {Scroll::PageDown, 0, 0, 1600},
          {Scroll::PageUp, 0, 0, 0},
          {Scroll::Thumb, 900, 0, 900}}},
        {"8 cameras",
         8,
         {{Scroll::LineDown, 0, 1, 100},
          {Scroll::PageDown, 0, 3, 300},
          {Scroll::PageDown, 0, 4, 1600},
          {Scroll::LineDown, 0, 4, 1600},
          {Scroll::LineUp, 0, 3, 1500},
          {Scroll::PageUp, 0, 1, 1300},
          {Scroll::PageUp, 0, 0, 0}}},
        {"16 cameras to the bottom and back",
         16,
         {{Scroll::Thumb, 1250, 12, 1250},
          {Scroll::LineDown, 0, 12, 1600},
          {Scroll::Thumb, 500, 5, 500},
          {Scroll::PageDown, 0, 7, 700},
          {Scroll::LineUp, 0, 6, 600},
          {Scroll::PageUp, 0, 4, 400},
          {Scroll::Thumb, 0, 0, 0},
          {Scroll::LineUp, 0, 0, 0}}},
    };
    for (const Case& c : kCases) {
        Model model;
        model.SetCameraCount(c.cameras);
        int i = 0;
        for (const Step& s : c.steps) {
            model.ScrollRows(s.code, s.thumb);
            EXPECT_EQ(model.FirstVisibleRow(), s.row) << c.what << ", step " << i;
            EXPECT_EQ(model.ScrollPosition(), s.position) << c.what << ", step " << i;
            ++i;
        }
    }
}

TEST(TimeBarModel, AtTheBottomOfSixteenCamerasTheRowsShowCamerasThirteenToSixteen) {
    Model model;
    model.ScrollRows(Scroll::Thumb, 1500);
    for (int r = 0; r < Model::kVisibleRows; ++r)
        EXPECT_EQ(model.CameraInRow(r), 12 + r);
    model.ToggleRow(3);
    EXPECT_EQ(model.SelectedMask(), 1u << 15);
}

TEST(TimeBarModel, RowsAndAllChooseTheCamerasOfTheRecorder) {
    struct Step {
        const char* what;
        int row; // -1: the "All" button
        std::uint32_t mask;
        bool all;
    };
    const Step kSteps[] = {
        {"row 2", 1, 0x2, false},          {"all on", -1, 0xF, true},
        {"row 1 off", 0, 0xE, false},      {"row 1 on again completes all", 0, 0xF, true},
        {"all off", -1, 0x0, false},       {"all on", -1, 0xF, true},
        {"all off again", -1, 0x0, false},
    };
    Model model;
    model.SetCameraCount(4);
    for (const Step& s : kSteps) {
        s.row < 0 ? model.ToggleAll() : model.ToggleRow(s.row);
        EXPECT_EQ(model.SelectedMask(), s.mask) << s.what;
        EXPECT_EQ(model.AllSelected(), s.all) << s.what;
        EXPECT_EQ(model.SelectedCount(), std::popcount(s.mask)) << s.what;
    }
}

TEST(TimeBarModel, ResetClearsTheChoiceAndTheRowsButNotTheMarks) {
    Model model;
    model.ToggleAll();
    model.ScrollRows(Scroll::PageDown);
    model.MarkMinutes(0, 0, 15, 1);
    model.ResetChannels();
    EXPECT_EQ(model.SelectedMask(), 0u);
    EXPECT_FALSE(model.AllSelected());
    EXPECT_EQ(model.FirstVisibleRow(), 0);
    EXPECT_EQ(model.ScrollPosition(), 0);
    EXPECT_TRUE(model.HasMarks());
}

TEST(TimeBarModel, AFewerCameraRecorderDropsTheMissingCamerasMarksChoiceAndRows) {
    Model model;
    model.ToggleAll();
    model.MarkMinutes(12, 0, 15, 1);
    model.ScrollRows(Scroll::Thumb, 1200);
    model.SetCameraCount(8);
    EXPECT_EQ(model.SelectedMask(), 0xFFu);
    EXPECT_TRUE(model.AllSelected());
    EXPECT_FALSE(model.HasMarks());
    EXPECT_EQ(model.FirstVisibleRow(), 4);
    EXPECT_EQ(model.CameraInRow(3), 7);
}

} // namespace
