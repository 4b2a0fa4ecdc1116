// What the PTZ group sends for the camera shown alone: the commands, speeds and presets in order,
// a stop for every press however it ends, and nothing without a target.
#include "ptzaudio/PtzControl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class PtzControlTest : public ::testing::Test {
protected:
    PtzControlTest() {
        // Camera 4 of the recorder in slot 2, and camera 1 of the recorder in slot 0.
        node.handle = 7;
        node.slot = 2 * 16 + 3;
        node.recorderSlot = 2;
        other.handle = 9;
        other.slot = 0;
        other.recorderSlot = 0;
        state.ptzCamera = &node;
    }
    static PtzCommand To(const CameraNode& n, int command, int value = 0, int value2 = 0) {
        return {n.recorderSlot, n.handle, n.slot - n.recorderSlot * 16, command, value, value2};
    }

    SharedState state;
    CameraNode node, other;
    std::vector<PtzCommand> sent;
    PtzControl ptz{state, [this](const PtzCommand& c) { sent.push_back(c); }};
};

TEST_F(PtzControlTest, APressSendsItsCommandAtTheSliderSpeedAndItsEndAStop) {
    struct Case {
        int command, slider, speed;
    };
    for (const Case& c : {Case{3, 1, 0}, Case{2, 10, 9}, Case{8, 5, 4}, Case{0, 7, 0}}) {
        sent.clear();
        ASSERT_TRUE(ptz.Press(c.command, c.slider));
        EXPECT_TRUE(ptz.IsMoving());
        ptz.EndPress();
        ptz.EndPress(); // a second end (release after hide) sends nothing more
        EXPECT_EQ(sent, (std::vector<PtzCommand>{To(node, c.command, c.speed), To(node, 0)})) << c.command;
        EXPECT_FALSE(ptz.IsMoving());
    }
}

TEST_F(PtzControlTest, TheStopGoesToTheCameraOfThePressWhateverTheTargetIsByThen) {
    ptz.Press(1, 5);
    state.ptzCamera = &other;
    ptz.EndPress();
    state.ptzCamera = nullptr;
    ptz.Press(4, 5); // no target: nothing starts
    ptz.EndPress();
    EXPECT_EQ(sent, (std::vector<PtzCommand>{To(node, 1, 4), To(node, 0)}));
}

TEST_F(PtzControlTest, PresetsAndSwingStopFirst) {
    ASSERT_TRUE(ptz.SetPreset(17));
    ASSERT_TRUE(ptz.RunPreset(255));
    ASSERT_TRUE(ptz.Swing(2, 5));
    EXPECT_EQ(sent, (std::vector<PtzCommand>{To(node, 0), To(node, 9, 17), To(node, 0), To(node, 10, 255),
                                             To(node, 0), To(node, 11, 2, 5)}));
    sent.clear();
    state.ptzCamera = nullptr;
    EXPECT_FALSE(ptz.SetPreset(1));
    EXPECT_FALSE(ptz.RunPreset(1));
    EXPECT_FALSE(ptz.Swing(1, 2));
    EXPECT_TRUE(sent.empty());
}

} // namespace
