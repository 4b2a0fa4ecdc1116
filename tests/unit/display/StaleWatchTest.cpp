// The age of live pictures: when a division's picture is marked as stale, with which age, when the
// display must look again, and which pictures never count.
#include "display/StaleWatch.h"
#include "display/StaleMark.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Live view, 16 divisions; camera c of the recorder in slot 1 shown in division c.
class StaleWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        s.SetMode(ViewMode::Live);
        for (int c = 0; c < 4; ++c)
            Show(c, c);
    }
    void Show(int camera, int d) {
        const int slot = 16 + camera;
        s.divisions[d].assigned = 1;
        s.divisions[d].slot = slot;
        s.channels[slot].division = d;
        s.channels[slot].active = 1;
    }
    std::vector<StaleWatch::Mark> Due(std::int64_t now) { return watch.Due(now); }

    SharedState s;
    StaleWatch watch{s};
};

TEST_F(StaleWatchTest, APictureWithoutSuccessorIsMarkedFromThreeSecondsOnEachSecondUntilTheNextOne) {
    EXPECT_EQ(watch.NextDueMs(0), -1) << "nothing watched, nothing to wake for";
    watch.Drawn(2, 18, 1000);
    EXPECT_EQ(watch.NextDueMs(1000), 3000);
    EXPECT_TRUE(Due(3999).empty());
    EXPECT_EQ(s.divisions[2].staleSeconds.load(), -1);

    struct Step {
        std::int64_t now;
        int marked; // the age marked now, -1 for no new mark
        std::int64_t nextDue;
    };
    const Step steps[] = {
        {4000, 3, 1000}, {4500, -1, 500}, {5000, 4, 1000}, {5000, -1, 1000}, {8700, 7, 300}, {60999, 59, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.now);
        const auto marks = Due(step.now);
        if (step.marked < 0) {
            EXPECT_TRUE(marks.empty());
        } else {
            ASSERT_EQ(marks.size(), 1u);
            EXPECT_EQ(marks[0].division, 2);
            EXPECT_EQ(marks[0].seconds, step.marked);
            EXPECT_EQ(s.divisions[2].staleSeconds.load(), step.marked);
        }
        EXPECT_EQ(watch.NextDueMs(step.now), step.nextDue);
    }

    // The next picture takes the mark away and starts the age again.
    watch.Drawn(2, 18, 61000);
    EXPECT_EQ(s.divisions[2].staleSeconds.load(), -1);
    EXPECT_TRUE(Due(63999).empty());
    EXPECT_EQ(watch.NextDueMs(63999), 1);
}

TEST_F(StaleWatchTest, OnlyLivePicturesOfTheirOwnCameraInTheVisibleLayoutCount) {
    const auto Zoom = [](SharedState& s) {
        s.liveDivisionCount = 1;
        s.liveZoomedDivision = 3;
    };
    _sDVR_CAMERA_INFO info{};
    info.cameras[1].covert = 1;
    struct Case {
        const char* what;
        void (*change)(SharedState&);
        int division;
        bool marked;
    };
    const Case cases[] = {
        {"a live picture", [](SharedState&) {}, 0, true},
        {"full screen", [](SharedState& s) { s.SetMode(ViewMode::FullScreen); }, 0, true},
        {"the zoomed division", Zoom, 3, true},
        {"a covert camera's fill", [](SharedState&) {}, 1, false},
        {"search playback", [](SharedState& s) { s.SetMode(ViewMode::Search); }, 0, false},
        {"the setup view", [](SharedState& s) { s.SetMode(ViewMode::RemoteSetup); }, 0, false},
        {"another division than the zoomed one", Zoom, 0, false},
        {"the last of 4 divisions", [](SharedState& s) { s.liveDivisionCount = 4; }, 3, true},
        {"beyond 4 divisions", [](SharedState& s) { s.liveDivisionCount = 4; }, 5, false},
        {"the camera taken out", [](SharedState& s) { s.divisions[0].assigned = 0; }, 0, false},
        {"another camera dropped in", [](SharedState& s) { s.divisions[0].slot = 30; }, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SharedState state;
        state.SetMode(ViewMode::Live);
        state.cameraInfo.Set(1, info);
        for (int camera = 0; camera < 6; ++camera) {
            state.divisions[camera].assigned = 1;
            state.divisions[camera].slot = 16 + camera;
            state.channels[16 + camera].active = 1;
        }
        StaleWatch w(state);
        w.Drawn(c.division, 16 + c.division, 0);
        c.change(state);
        const auto marks = w.Due(5000);
        EXPECT_EQ(marks.size(), c.marked ? 1u : 0u);
        EXPECT_EQ(state.divisions[c.division].staleSeconds.load(), c.marked ? 5 : -1);
        // A picture that does not count is let go: nothing more to wake for.
        EXPECT_EQ(w.NextDueMs(5000), c.marked ? 1000 : -1);
    }
}

TEST_F(StaleWatchTest, PicturesGoneFromTheAreaAreNoLongerWatched) {
    watch.Drawn(0, 16, 0);
    watch.Drawn(1, 17, 500);
    ASSERT_EQ(Due(3200).size(), 1u);
    EXPECT_EQ(s.divisions[0].staleSeconds.load(), 3);
    watch.Forget(0); // the no-video picture painted over it
    EXPECT_EQ(s.divisions[0].staleSeconds.load(), -1);
    EXPECT_EQ(watch.NextDueMs(3200), 300);
    ASSERT_EQ(Due(3500).size(), 1u);
    watch.ForgetAll(); // a new layout blackened the area
    EXPECT_EQ(s.divisions[1].staleSeconds.load(), -1);
    EXPECT_EQ(watch.NextDueMs(3500), -1);
    EXPECT_TRUE(Due(10000).empty());
}

} // namespace
