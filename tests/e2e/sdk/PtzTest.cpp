// dvrControlPTZ against ubo-recorder: the head of a camera with a PTZ line moves as commanded and its
// decoded picture moves with it; a camera without one takes the command and stays as it is; values
// out of range never reach the wire.
#include "SdkTestSupport.h"

#include <cstdlib>
#include <sstream>
#include <thread>

using namespace sdktest;
using namespace std::chrono_literals;

namespace {

class PtzTest : public RecorderTest {
protected:
    // pan, tilt, zoom and focus as the control channel reports them.
    std::array<int, 4> Position(int camera) {
        std::istringstream in(recorder.control("ptz " + std::to_string(camera)));
        std::string ok;
        std::array<int, 4> p{};
        in >> ok >> p[0] >> p[1] >> p[2] >> p[3];
        EXPECT_EQ(ok, "ok");
        return p;
    }
    // The next decoded picture of a camera (its luma plane).
    std::vector<uint8_t> Picture(int h, int camera) {
        std::vector<uint8_t> buf;
        _sDVR_FRAME_HEADER hdr{};
        for (int n = 0; n < 200; ++n) {
            if (nextFrame(h, hdr, buf) != DVR_OK)
                break;
            if (hdr.kind == DVR_FRAME_VIDEO && hdr.camera == camera)
                return std::vector<uint8_t>(buf.begin(), buf.begin() + hdr.width * hdr.height);
        }
        ADD_FAILURE() << "no picture of camera " << camera + 1;
        return {};
    }
    static size_t Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        size_t n = 0;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            n += std::abs(a[i] - b[i]) > 8 ? 1 : 0;
        return n;
    }
};

TEST_F(PtzTest, APanningHeadMovesThePictureUntilStoppedAndAPresetBringsItBack) {
    startRecorder({"--model", "2"});
    const int h = open();
    ASSERT_GE(h, 0);
    ASSERT_EQ(dvrPlayLiveStream(h, 0x1, 0xFFFF, 0), DVR_OK);
    // At home only the loop's small box moves.
    const std::vector<uint8_t> home = Picture(h, 0);
    const size_t still = home.size() / 16;
    EXPECT_LT(Differing(home, Picture(h, 0)), still);
    ASSERT_EQ(dvrControlPTZ(h, 0, DVR_PTZ_PRESET_STORE, 0, 0), DVR_OK);

    ASSERT_EQ(dvrControlPTZ(h, 0, DVR_PTZ_PAN_RIGHT, 9, 0), DVR_OK);
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(dvrControlPTZ(h, 0, DVR_PTZ_STOP, 0, 0), DVR_OK);
    const auto stopped = Position(1);
    EXPECT_GT(stopped[0], 0);
    EXPECT_EQ(stopped[1], 0);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Position(1), stopped);

    // Frames sent before the stop may still be queued; the picture settles on the new view.
    std::vector<uint8_t> moved;
    for (int n = 0; n < 30; ++n)
        moved = Picture(h, 0);
    EXPECT_GT(Differing(home, moved), home.size() / 8);
    EXPECT_LT(Differing(moved, Picture(h, 0)), still);

    ASSERT_EQ(dvrControlPTZ(h, 0, DVR_PTZ_PRESET_RECALL, 0, 0), DVR_OK);
    for (int n = 0; n < 100 && Position(1) != std::array<int, 4>{}; ++n)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(Position(1), (std::array<int, 4>{}));
    std::vector<uint8_t> back;
    for (int n = 0; n < 30; ++n)
        back = Picture(h, 0);
    EXPECT_LT(Differing(home, back), still);
}

TEST_F(PtzTest, ACameraWithoutAPtzLineTakesTheCommandAndStaysPut) {
    startRecorder({"--model", "2", "--camera.2.ptz", "0", "--camera.3.ptz", "1"});
    const int h = open();
    ASSERT_GE(h, 0);
    EXPECT_EQ(dvrControlPTZ(h, 1, DVR_PTZ_TILT_UP, 5, 0), DVR_OK);
    EXPECT_EQ(recorder.control("ptz 2").rfind("error", 0), 0u);
    EXPECT_EQ(dvrControlPTZ(h, 2, DVR_PTZ_TILT_UP, 5, 0), DVR_OK);
    std::this_thread::sleep_for(200ms);
    EXPECT_GT(Position(3)[1], 0);
}

TEST_F(PtzTest, ValuesOutOfRangeAreRefusedBeforeTheWire) {
    startRecorder({"--model", "2"});
    const int h = open();
    ASSERT_GE(h, 0);
    EXPECT_EQ(dvrControlPTZ(h, 4, DVR_PTZ_PAN_LEFT, 1, 0), DVR_ERR_INVALID_ARG); // four cameras
    EXPECT_EQ(dvrControlPTZ(h, 0, 12, 0, 0), DVR_ERR_INVALID_ARG);
    EXPECT_EQ(dvrControlPTZ(h, 0, DVR_PTZ_PAN_LEFT, 10, 0), DVR_ERR_INVALID_ARG);
    EXPECT_EQ(dvrControlPTZ(h, 0, DVR_PTZ_SWING, 1, 256), DVR_ERR_INVALID_ARG);
    EXPECT_EQ(dvrControlPTZ(-1, 0, DVR_PTZ_STOP, 0, 0), DVR_ERR_INVALID_ARG);
    EXPECT_EQ(Position(1), (std::array<int, 4>{0, 0, 0, 0}));
}

} // namespace
