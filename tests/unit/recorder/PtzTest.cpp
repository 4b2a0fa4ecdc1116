// The recorder's PTZ heads and what their cameras see: moves at their speed until the next command,
// presets, swing, and a picture that is the loop's at home, moves with pan, tilt and zoom and blurs
// with the focus.
#include "ubo/recorder/PtzHead.h"
#include "ubo/recorder/PtzView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace ubo::recorder;
using namespace std::chrono_literals;

namespace {

const PtzHead::Clock::time_point t0{};

struct MoveCase {
    const char* name;
    int command, speed;
    PtzPosition after; // one second later
};

void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.name;
}

class PtzMoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(PtzMoveTest, MovesAtItsSpeedUntilTheNextCommand) {
    const MoveCase& c = GetParam();
    PtzHead head(t0);
    ASSERT_TRUE(head.command(c.command, c.speed, 0, t0));
    EXPECT_EQ(head.position(t0 + 1s), c.after);
    // Stop holds the head where it is, however long one waits.
    ASSERT_TRUE(head.command(0, 0, 0, t0 + 1s));
    EXPECT_EQ(head.position(t0 + 5s), c.after);
}

INSTANTIATE_TEST_SUITE_P(Commands, PtzMoveTest,
                         ::testing::Values(MoveCase{"PanLeftSlowest", 1, 0, {-50, 0, 0, 0}},
                                           MoveCase{"PanRightFastest", 2, 9, {500, 0, 0, 0}},
                                           MoveCase{"TiltUp", 3, 1, {0, 100, 0, 0}},
                                           MoveCase{"TiltDown", 4, 4, {0, -250, 0, 0}},
                                           MoveCase{"ZoomOutStopsAtWidest", 5, 9, {0, 0, 0, 0}},
                                           MoveCase{"ZoomIn", 6, 3, {0, 0, 200, 0}},
                                           MoveCase{"FocusOut", 7, 0, {0, 0, 0, -50}},
                                           MoveCase{"FocusIn", 8, 2, {0, 0, 0, 150}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PtzHeadTest, AMoveEndsAtTheEndOfItsAxis) {
    PtzHead head(t0);
    head.command(2, 9, 0, t0);
    EXPECT_EQ(head.position(t0 + 60s).pan, PtzHead::kPanTiltLimit);
    head.command(6, 9, 0, t0 + 60s);
    EXPECT_EQ(head.position(t0 + 120s).zoom, PtzHead::kZoomLimit);
}

TEST(PtzHeadTest, ValuesOutOfRangeAreRefusedAndChangeNothing) {
    PtzHead head(t0);
    EXPECT_FALSE(head.command(12, 0, 0, t0));
    EXPECT_FALSE(head.command(2, 10, 0, t0));
    EXPECT_FALSE(head.command(-1, 0, 0, t0));
    EXPECT_FALSE(head.command(11, 0, 256, t0));
    EXPECT_EQ(head.position(t0 + 1s), PtzPosition{});
}

TEST(PtzHeadTest, ARecalledPresetIsReachedAndAnUnsetOneIsIgnored) {
    PtzHead head(t0);
    head.command(2, 4, 0, t0);         // pan right 250 a second
    head.command(6, 4, 0, t0 + 2s);    // then zoom in
    head.command(9, 17, 0, t0 + 3s);   // store 17 at pan 500, zoom 250
    head.command(1, 9, 0, t0 + 3s);    // pan away to the left
    head.command(10, 200, 0, t0 + 5s); // preset 200 was never set: the head goes on
    EXPECT_EQ(head.position(t0 + 5s).pan, -500);
    EXPECT_EQ(head.position(t0 + 6s).pan, -1000);
    head.command(10, 17, 0, t0 + 6s);
    EXPECT_EQ(head.position(t0 + 10s), (PtzPosition{500, 0, 250, 0}));
}

TEST(PtzHeadTest, SwingGoesBackAndForthBetweenTwoPresetsUntilTheNextCommand) {
    PtzHead head(t0);
    head.command(9, 2, 0, t0); // home
    head.command(2, 9, 0, t0);
    head.command(9, 5, 0, t0 + 2s); // pan 1000
    head.command(11, 2, 5, t0 + 2s);
    // Back to preset 2 at the swing's rate, a rest, then out to 5 and back again.
    const double legSeconds = PtzHead::kPanTiltLimit / PtzHead::kSwingRate;
    const auto at = [&](double s) {
        return head
            .position(t0 + 2s +
                      std::chrono::duration_cast<PtzHead::Clock::duration>(std::chrono::duration<double>(s)))
            .pan;
    };
    EXPECT_EQ(at(legSeconds + 0.5), 0);
    EXPECT_EQ(at(2 * legSeconds + 1.5), 1000);
    EXPECT_EQ(at(3 * legSeconds + 2.5), 0);
    head.command(0, 0, 0, t0 + 2s + 8s);
    const double stopped = at(8);
    EXPECT_EQ(at(20), stopped);
}

// A small camera and its scene; pictures are planar 4:2:0.
class PtzViewTest : public ::testing::Test {
protected:
    PtzViewTest() {
        shape.camera = 0;
        shape.title = "Camera 1";
        shape.width = 176;
        shape.height = 144;
        scene = buildPtzScene(shape);
    }
    std::vector<uint8_t> Picture(const PtzPosition& pos, int index = 3) {
        const int w = shape.width, h = shape.height;
        std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3 / 2);
        renderer.render(scene, index, pos, out.data(), w, out.data() + w * h, out.data() + w * h * 5 / 4,
                        w / 2);
        return out;
    }
    std::vector<uint8_t> Loop(int index = 3) {
        const int w = shape.width, h = shape.height;
        std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3 / 2);
        renderFrame(shape, index, out.data(), w, out.data() + w * h, out.data() + w * h * 5 / 4, w / 2);
        return out;
    }
    // Mean absolute difference of neighbouring luma pixels: how sharp the picture is.
    double Sharpness(const std::vector<uint8_t>& p) {
        double sum = 0;
        for (int r = 0; r < shape.height; ++r)
            for (int c = 1; c < shape.width; ++c)
                sum += std::abs(p[r * shape.width + c] - p[r * shape.width + c - 1]);
        return sum / (shape.height * (shape.width - 1));
    }
    LoopSpec shape;
    PtzScene scene;
    PtzRenderer renderer;
};

TEST_F(PtzViewTest, AtHomeTheCameraSeesItsLoopPicture) {
    EXPECT_TRUE(isHome(PtzPosition{}));
    EXPECT_EQ(Picture({}), Loop());
}

TEST_F(PtzViewTest, PanTiltAndZoomEachChangeThePicture) {
    const std::vector<uint8_t> home = Picture({});
    for (const PtzPosition& pos :
         {PtzPosition{300, 0, 0, 0}, PtzPosition{0, -300, 0, 0}, PtzPosition{0, 0, 500, 0}}) {
        EXPECT_FALSE(isHome(pos));
        const std::vector<uint8_t> moved = Picture(pos);
        size_t differ = 0;
        for (size_t i = 0; i < home.size(); ++i)
            differ += home[i] != moved[i] ? 1 : 0;
        EXPECT_GT(differ, home.size() / 4) << pos.pan << " " << pos.tilt << " " << pos.zoom;
    }
}

TEST_F(PtzViewTest, PanningRightShiftsThePictureLeft) {
    // An eighth of the way to the right end moves the window by an eighth of a picture.
    const std::vector<uint8_t> home = Picture({});
    const std::vector<uint8_t> right = Picture({125, 0, 0, 0});
    const int shift = shape.width / 8;
    const int row = shape.height / 2 + 20;
    int same = 0;
    for (int c = 0; c < shape.width - shift; ++c)
        same += right[row * shape.width + c] == home[row * shape.width + c + shift] ? 1 : 0;
    EXPECT_GT(same, (shape.width - shift) * 9 / 10);
}

TEST_F(PtzViewTest, TheFurtherTheFocusIsOffTheBlurrierThePicture) {
    const double sharp = Sharpness(Picture({}));
    const double soft = Sharpness(Picture({0, 0, 0, -300}));
    const double softer = Sharpness(Picture({0, 0, 0, 900}));
    EXPECT_LT(soft, sharp * 0.8);
    EXPECT_LT(softer, soft);
}

} // namespace
