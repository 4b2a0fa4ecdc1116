#include "SdkTestSupport.h"

#include <thread>

using namespace sdktest;

namespace {

_sDVR_NOTIFY readEvent(int h) {
    _sDVR_NOTIFY n{-1, -1};
    EXPECT_EQ(dvrGetNotify(h, &n), DVR_OK);
    return n;
}

} // namespace

TEST_F(RecorderTest, EachInjectedEventIsNotifiedWithItsCodeAndDetail) {
    startRecorder();
    struct Case {
        const char* command;
        int code;
        int detail;
        bool closes;
    };
    const Case cases[] = {
        {"disconnect ip", 101, 0x10001, true},     {"disconnect format", 101, 0x10002, true},
        {"disconnect power", 101, 0x10003, true},  {"disconnect time", 101, 0x10004, true},
        {"disconnect remote", 101, 0x20001, true}, {"timezone 60 0", 110, 0, false},
        {"title 3 Gate", 106, 0, false},           {"covert 2 1", 107, 0, false},
        {"notify 104 0", 104, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Notifications local;
        auto target = local.target();
        const int h = dvrOpen("127.0.0.1", recorder.port(), "ADMIN", "1234", &target, 5000);
        ASSERT_GE(h, 0);
        ASSERT_EQ(recorder.control(c.command), "ok");
        ASSERT_TRUE(local.waitFor(DVR_NOTIFY_EVENT));
        const auto posts = local.posts();
        EXPECT_EQ(posts.front().message, static_cast<unsigned>(WM_DVR_NOTIFY));
        EXPECT_EQ(posts.front().lParam, h);
        const _sDVR_NOTIFY n = readEvent(h);
        EXPECT_EQ(n.code, c.code);
        EXPECT_EQ(n.detail, c.detail);
        int32_t zone[2];
        if (c.closes) {
            // The recorder closed the connection: one notification, and calls fail cleanly.
            EXPECT_NE(dvrGetTimezone(h, zone), DVR_OK);
            _sDVR_NOTIFY more;
            EXPECT_EQ(dvrGetNotify(h, &more), DVR_ERR_NO_DATA);
        } else {
            EXPECT_EQ(dvrGetTimezone(h, zone), DVR_OK);
        }
        EXPECT_EQ(dvrClose(h), DVR_OK);
    }
    // The changes the events announced are there for the next reader.
    int h = open();
    ASSERT_GE(h, 0);
    _sDVR_CAMERA_INFO* info = nullptr;
    ASSERT_EQ(dvrGetCameraInfo(h, &info), DVR_OK);
    EXPECT_STREQ(info->cameras[2].title, "Gate");
    EXPECT_EQ(info->cameras[1].covert, 1);
    int32_t zone[2] = {};
    ASSERT_EQ(dvrGetTimezone(h, zone), DVR_OK);
    EXPECT_EQ(zone[0], 60);
}

TEST_F(RecorderTest, StalledStreamIsAStreamError) {
    startRecorder();
    int h = open();
    ASSERT_GE(h, 0);
    ASSERT_EQ(dvrPlayLiveStream(h, 1, 0xFFFF, 0), DVR_OK);
    ASSERT_EQ(recorder.control("stall on"), "ok");
    ASSERT_TRUE(notes.waitFor(DVR_NOTIFY_STREAM_ERROR));
    EXPECT_EQ(notes.posts().front().lParam, h);
}

class DamagedFramesTest : public RecorderTest, public ::testing::WithParamInterface<const char*> {};

// A burst of damaged frames is counted and skipped: the stream goes on and nobody is told of a
// failure. A stream of nothing but damaged frames is a stream error, as a stalled one is.
TEST_P(DamagedFramesTest, AreSkippedAndOnlyASteadyStreamOfThemIsAStreamError) {
    startRecorder({"--codec", GetParam()});
    int h = open();
    ASSERT_GE(h, 0);
    ASSERT_EQ(dvrPlayLiveStream(h, 0xFFFF, 0xFFFF, 0), DVR_OK);
    ASSERT_EQ(recorder.control("corrupt 20"), "ok");
    std::vector<uint8_t> buf;
    _sDVR_FRAME_HEADER hdr{};
    DvrStats st{};
    for (int i = 0; i < 200 && st.decodeErrors < 20; ++i) {
        ASSERT_EQ(nextFrame(h, hdr, buf), DVR_OK);
        ASSERT_EQ(dvrGetStats(h, &st), DVR_OK);
    }
    EXPECT_GT(st.decodeErrors, 0u);
    // The stream goes on: frames of the cameras keep arriving.
    EXPECT_EQ(nextFrame(h, hdr, buf), DVR_OK);
    EXPECT_TRUE(notes.posts().empty()) << "a burst of damaged frames is no failure of the stream";

    ASSERT_EQ(recorder.control("corrupt 1000000"), "ok");
    ASSERT_TRUE(notes.waitFor(DVR_NOTIFY_STREAM_ERROR));
    EXPECT_EQ(notes.posts().front().lParam, h);
}

INSTANTIATE_TEST_SUITE_P(Codecs, DamagedFramesTest, ::testing::Values("mpeg4", "h264"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(RecorderTest, RefusedStreamsReturnTheRecordersCode) {
    startRecorder();
    int h = open();
    ASSERT_GE(h, 0);
    ASSERT_EQ(recorder.control("refuse 1016"), "ok");
    EXPECT_EQ(dvrPlayLiveStream(h, 0xFFFF, 0xFFFF, 0), DVR_ERR_STREAM_BUSY);
    ASSERT_EQ(recorder.control("refuse 1010"), "ok");
    _sDVR_DTIME now{};
    ASSERT_EQ(dvrGetCurrentDTime(h, &now), DVR_OK);
    _sDVR_DTIME from = now;
    from.hour = 0;
    EXPECT_EQ(dvrPlaySearchStream(h, &from, &now, 1, 1, 1, 0), DVR_ERR_REFUSED);
    EXPECT_EQ(dvrGetLastError(h), DVR_ERR_REFUSED);
    ASSERT_EQ(recorder.control("refuse 0"), "ok");
    EXPECT_EQ(dvrPlayLiveStream(h, 0xFFFF, 0xFFFF, 0), DVR_OK);
    EXPECT_EQ(recorder.control("frobnicate"), "error: unknown command frobnicate");
}

TEST_F(RecorderTest, RestartDropsClientsWhoCanComeBack) {
    startRecorder();
    int h = open();
    ASSERT_GE(h, 0);
    ASSERT_EQ(recorder.control("restart"), "ok");
    ASSERT_TRUE(notes.waitFor(DVR_NOTIFY_EVENT));
    const _sDVR_NOTIFY n = readEvent(h);
    EXPECT_EQ(n.code, DVR_EVENT_CLOSED);
    EXPECT_EQ(n.detail, DVR_CLOSE_LOST) << "the library itself saw the connection break";
    int again = -1;
    for (int i = 0; i < 200 && again < 0; ++i) {
        again = dvrOpen("127.0.0.1", recorder.port(), "ADMIN", "1234", nullptr, 2000);
        if (again < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_GE(again, 0);
    handles.push_back(again);
}

TEST_F(RecorderTest, ClosedHandleGetsNoMoreNotifications) {
    startRecorder();
    int h = login();
    ASSERT_GE(h, 0);
    ASSERT_EQ(dvrPlayLiveStream(h, 1, 0xFFFF, 0), DVR_OK);
    ASSERT_EQ(dvrClose(h), DVR_OK);
    const size_t before = notes.posts().size();
    ASSERT_EQ(recorder.control("disconnect power"), "ok");
    EXPECT_EQ(recorder.stop(), true); // SIGTERM ends it cleanly
    EXPECT_EQ(notes.posts().size(), before);
}
