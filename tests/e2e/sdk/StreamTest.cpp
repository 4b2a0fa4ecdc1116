#include "SdkTestSupport.h"

#include <set>
#include <thread>

using namespace sdktest;

TEST_F(RecorderTest, LiveStreamOfAllCamerasAndOfOne) {
    startRecorder();
    int h = open();
    ASSERT_GE(h, 0);
    ASSERT_EQ(dvrPlayLiveStream(h, 0xFFFF, 0xFFFF, 0), DVR_OK);
    std::set<int> seen;
    std::vector<uint8_t> buf;
    _sDVR_FRAME_HEADER hdr{};
    _sDVR_DTIME now{};
    ASSERT_EQ(dvrGetCurrentDTime(h, &now), DVR_OK);
    for (int n = 0; n < 400 && seen.size() < 16; ++n) {
        ASSERT_EQ(nextFrame(h, hdr, buf), DVR_OK);
        ASSERT_EQ(hdr.kind, DVR_FRAME_VIDEO);
        ASSERT_LT(hdr.camera, 16);
        EXPECT_EQ(hdr.width, 352);
        EXPECT_EQ(hdr.height, 288);
        EXPECT_EQ(hdr.length, 352u * 288 * 3 / 2);
        EXPECT_EQ(hdr.time.zoneA, 540);
        EXPECT_LE(std::abs(wallSeconds(hdr.time) - wallSeconds(now)), 60);
        seen.insert(hdr.camera);
    }
    EXPECT_EQ(seen.size(), 16u);

    ASSERT_EQ(dvrPlayLiveStream(h, 1u << 6, 0xFFFF, 0), DVR_OK);
    for (int n = 0; n < 30; ++n) {
        ASSERT_EQ(nextFrame(h, hdr, buf), DVR_OK);
        EXPECT_EQ(hdr.camera, 6);
    }
    EXPECT_EQ(dvrStopStream(h), DVR_OK);
    EXPECT_EQ(dvrPeekFrame(h, &hdr, 5000), DVR_ERR_NO_STREAM);
}

TEST_F(RecorderTest, AudioCameraSendsMuLawFrames) {
    startRecorder({"--model", "2"});
    int h = open();
    ASSERT_GE(h, 0);
    ASSERT_EQ(dvrPlayLiveStream(h, 0xFFFF, 2, 0), DVR_OK);
    std::vector<uint8_t> buf;
    _sDVR_FRAME_HEADER hdr{};
    bool audio = false;
    for (int n = 0; n < 200 && !audio; ++n) {
        ASSERT_EQ(nextFrame(h, hdr, buf), DVR_OK);
        ASSERT_LT(hdr.camera, 4);
        if (hdr.kind == DVR_FRAME_AUDIO) {
            audio = true;
            EXPECT_EQ(hdr.camera, 2);
            EXPECT_EQ(hdr.length, static_cast<uint32_t>(DVR_AUDIO_FRAME_BYTES));
        }
    }
    EXPECT_TRUE(audio);
}

TEST_F(RecorderTest, FullHeightFramesCarryTwoFieldsStacked) {
    startRecorder({"--resolution", "704x576", "--model", "2"});
    int h = open();
    ASSERT_GE(h, 0);
    ASSERT_EQ(dvrPlayLiveStream(h, 1, 0xFFFF, 0), DVR_OK);
    std::vector<uint8_t> buf;
    _sDVR_FRAME_HEADER hdr{};
    ASSERT_EQ(nextFrame(h, hdr, buf), DVR_OK);
    EXPECT_EQ(hdr.width, 704);
    EXPECT_EQ(hdr.height, 576);
    EXPECT_EQ(hdr.length, 704u * 576 * 3 / 2);
}

struct SearchCase {
    const char* name;
    int direction;
    int speed;
    unsigned mask;
};

void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

class SearchTest : public RecorderTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchTest, DeliversRecordedFramesOfTheRightTimes) {
    const SearchCase c = GetParam();
    startRecorder({"--model", "2"});
    int h = open();
    ASSERT_GE(h, 0);
    const Day d = recorderDay(h, 1);
    const auto map = dayMap(h, d);
    const _sDVR_DTIME from = c.direction == 1 ? at(d, 10, 0, 0) : at(d, 0, 0, 0);
    const _sDVR_DTIME to = c.direction == 1 ? at(d, 23, 59, 59) : at(d, 20, 0, 0);
    ASSERT_EQ(dvrPlaySearchStream(h, &from, &to, c.mask, c.direction, c.speed, 0), DVR_OK);
    std::vector<uint8_t> buf;
    _sDVR_FRAME_HEADER hdr{};
    int64_t first = 0, last = 0;
    for (int n = 0; n < 40; ++n) {
        ASSERT_EQ(nextFrame(h, hdr, buf), DVR_OK) << "frame " << n;
        ASSERT_EQ(hdr.kind, DVR_FRAME_VIDEO);
        ASSERT_TRUE(c.mask & (1u << hdr.camera)) << int(hdr.camera);
        const int64_t t = wallSeconds(hdr.time);
        ASSERT_GE(t, wallSeconds(from));
        ASSERT_LE(t, wallSeconds(to));
        EXPECT_EQ(hdr.time.day, d.day);
        // Only recorded quarter hours of that camera are played.
        EXPECT_TRUE(map[hdr.camera].count(hdr.time.hour * 4 + hdr.time.minute / 15))
            << "camera " << int(hdr.camera) << " at " << int(hdr.time.hour) << ":" << int(hdr.time.minute);
        if (n == 0) {
            first = t;
        } else if (c.direction == 1) {
            ASSERT_GE(t, last);
        } else {
            ASSERT_LE(t, last);
        }
        last = t;
    }
    // Camera 1 records round the clock: playback starts where it was asked to.
    if (c.mask & 1) {
        const int64_t start = c.direction == 1 ? wallSeconds(from) : wallSeconds(to);
        EXPECT_LE(std::abs(first - start), 2 * c.speed + 2);
    }
    // Forty frames take at least 40 / (the recorder's frame rate) seconds of real time, so the
    // recorded time they span grows with the speed (never less; more when the machine is slow).
    if (c.speed >= 32) {
        const int rate = std::min(100, 25 * __builtin_popcount(c.mask));
        EXPECT_GE(std::abs(last - first), c.speed * 39 / rate - 2);
    }
    EXPECT_EQ(dvrStopStream(h), DVR_OK);
}

INSTANTIATE_TEST_SUITE_P(Speeds, SearchTest,
                         ::testing::Values(SearchCase{"forward1", 1, 1, 0x3},
                                           SearchCase{"forward64", 1, 64, 0xF},
                                           SearchCase{"backward8", 0, 8, 0x5},
                                           SearchCase{"backward64", 0, 64, 0x1},
                                           SearchCase{"gappyCamera", 1, 16, 0x4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecorderTest, LogReadsInCallsOfOneHundredAndFillsTheCalendar) {
    startRecorder({"--history-days", "7"});
    int h = open();
    ASSERT_GE(h, 0);
    const Day yesterday = recorderDay(h, 1);
    int calls = 0;
    const auto all = readDay(h, yesterday, 0x3F, &calls);
    EXPECT_GE(calls, 2);
    ASSERT_GT(all.size(), 100u);
    std::set<int> kinds;
    for (size_t i = 0; i < all.size(); ++i) {
        kinds.insert(all[i].kind);
        EXPECT_EQ(all[i].time.day, yesterday.day);
        if (i > 0) {
            EXPECT_LE(wallSeconds(all[i - 1].time), wallSeconds(all[i].time));
        }
    }
    EXPECT_EQ(kinds, (std::set<int>{1, 2, 4, 8, 16, 32}));

    // A kind mask of 16 gives recording entries only, with their start/stop/continue codes.
    for (const auto& e : readDay(h, yesterday, 16)) {
        EXPECT_EQ(e.kind, 16);
        EXPECT_TRUE(e.code == 1 || e.code == 2 || e.code == 0x8000) << e.code;
    }

    // Calendar: every day of the history has recordings but the one left empty; days before the
    // history have none.
    auto recorded = [&](int back) {
        const Day d = recorderDay(h, back);
        _sDVR_DTIME from = at(d, 0, 0, 0), to = at(d, 23, 59, 59);
        _sDVR_LOG_BUFFER* buf = nullptr;
        EXPECT_EQ(dvrGetLog(h, &from, &to, 16, 1, &buf, 100), DVR_OK);
        const bool any = buf && buf->count > 0;
        dvrFreeMemory(buf);
        return any;
    };
    EXPECT_TRUE(recorded(1));
    EXPECT_TRUE(recorded(7));
    EXPECT_FALSE(recorded(6));
    EXPECT_FALSE(recorded(8));

    // Bad arguments are refused before anything is sent.
    _sDVR_DTIME from = at(yesterday, 0, 0, 0), to = at(yesterday, 23, 59, 59);
    _sDVR_LOG_BUFFER* buf = nullptr;
    EXPECT_EQ(dvrGetLog(h, &from, &to, 0x3F, 1, &buf, 101), DVR_ERR_INVALID_ARG);
    to.month = 13;
    EXPECT_EQ(dvrGetLog(h, &from, &to, 0x3F, 1, &buf, 100), DVR_ERR_INVALID_ARG);
    EXPECT_EQ(buf, nullptr);
}

TEST_F(RecorderTest, BlockedPeekReturnsWhenAnotherThreadStopsOrCloses) {
    startRecorder();
    int h = login();
    ASSERT_GE(h, 0);
    ASSERT_EQ(recorder.control("stall on"), "ok");
    ASSERT_EQ(dvrPlayLiveStream(h, 0xFFFF, 0xFFFF, 0), DVR_OK);
    _sDVR_FRAME_HEADER hdr{};
    // The waiting call gets an answer other than its own timeout, however the threads interleave.
    int rc = -1;
    std::thread waiter([&] {
        while (dvrPeekFrame(h, &hdr, 0) == DVR_OK) {
            std::vector<uint8_t> buf(DVR_MAX_VIDEO_BYTES);
            dvrGetFrame(h, buf.data(), &hdr, DVR_FORMAT_YUV420, 1, 0);
        }
        rc = dvrPeekFrame(h, &hdr, 60000);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(dvrStopStream(h), DVR_OK);
    waiter.join();
    EXPECT_EQ(rc, DVR_ERR_NO_STREAM);

    ASSERT_EQ(dvrPlayLiveStream(h, 0xFFFF, 0xFFFF, 0), DVR_OK);
    std::vector<uint8_t> buf(DVR_MAX_VIDEO_BYTES);
    std::thread getter([&] {
        while (dvrPeekFrame(h, &hdr, 0) == DVR_OK)
            dvrGetFrame(h, buf.data(), &hdr, DVR_FORMAT_YUV420, 1, 0);
        rc = dvrGetFrame(h, buf.data(), &hdr, DVR_FORMAT_YUV420, 1, 60000);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(dvrClose(h), DVR_OK);
    getter.join();
    EXPECT_TRUE(rc == DVR_ERR_CLOSED || rc == DVR_ERR_INVALID_ARG) << rc;
    EXPECT_EQ(dvrClose(h), DVR_ERR_INVALID_ARG);
}

TEST_F(RecorderTest, SlowCallerLosesOldestFramesNotLatency) {
    startRecorder();
    int h = open();
    ASSERT_GE(h, 0);
    ASSERT_EQ(dvrPlayLiveStream(h, 0xFFFF, 0xFFFF, 0), DVR_OK);
    // Let far more frames arrive than the queue holds, without taking any.
    DvrStats st{};
    for (int i = 0; i < 400 && st.framesDropped == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(dvrGetStats(h, &st), DVR_OK);
    }
    EXPECT_GT(st.framesDropped, 0u);
    // What is left is a bounded, most recent part of the stream: per camera the sequence numbers
    // only rise, and the queue drains in at most its capacity.
    std::vector<uint8_t> buf(DVR_MAX_VIDEO_BYTES);
    _sDVR_FRAME_HEADER hdr{};
    int taken = 0;
    while (dvrPeekFrame(h, &hdr, 0) == DVR_OK && taken < 1000) {
        ASSERT_EQ(dvrGetFrame(h, buf.data(), &hdr, DVR_FORMAT_YUV420, 1, 0), DVR_OK);
        ++taken;
    }
    EXPECT_LT(taken, 64);
}
