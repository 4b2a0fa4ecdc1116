/*
 * Checks the path of a video frame and the texts around a connection. Small hand-made images go
 * through the pixel conversions and are compared byte by byte. The acceptance tests fill a
 * SharedState by hand and ask whether a frame of a given recorder and camera is wanted in the
 * current view mode, and when a camera has fallen behind in search. The last test maps SDK codes
 * to texts and model numbers to camera counts.
 */
#include "connection/ConnectionTexts.h"
#include "connection/FrameAcceptance.h"
#include "connection/FrameConversion.h"
#include "qvdvrsdk.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(FrameConversionTest, PlanarToPackedPlacesLumaAndSharedChroma) {
    // 4 x 2: Y 0..7, U 100,101, V 200,201.
    const std::vector<std::uint8_t> planar = {0, 1, 2, 3, 4, 5, 6, 7, 100, 101, 200, 201};
    // Filled with 0xEE so that a byte the conversion leaves out shows up in the comparison.
    std::vector<std::uint8_t> packed(4 * 2 * 2, 0xEE);
    Yuv420ToYuy2(planar.data(), 4, 2, packed.data());
    // Each packed group is Y U Y V for two pixels. The planar image has one chroma row for two
    // luma rows, so 100, 200 and 101, 201 appear in both output rows.
    const std::vector<std::uint8_t> expected = {0, 100, 1, 200, 2, 101, 3, 201,
                                                4, 100, 5, 200, 6, 101, 7, 201};
    EXPECT_EQ(packed, expected);
}

TEST(FrameConversionTest, RgbTablesBlackWhiteCovertAndBottomUp) {
    // Row 0: black pair; row 1: white pair; written bottom-up as B, G, R.
    const std::vector<std::uint8_t> packed = {16, 128, 16, 128, 235, 128, 235, 128};
    std::vector<std::uint8_t> bgr(2 * 2 * 3);
    Yuy2ToBgrBottomUp(packed.data(), 2, 2, bgr.data());
    // With neutral chroma 128, luma 16 maps to 0 and 235 to 255. The white source row comes first
    // because the output starts with the bottom row.
    const std::vector<std::uint8_t> expected = {255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(bgr, expected);

    std::vector<std::uint8_t> covert(4 * 2 * 2);
    FillCovertYuy2(covert.data(), 4, 2);
    std::vector<std::uint8_t> blue(4 * 2 * 3);
    Yuy2ToBgrBottomUp(covert.data(), 4, 2, blue.data());
    bgr = blue;
    EXPECT_EQ(bgr[0], 251); // B
    EXPECT_EQ(bgr[1], 0);   // G
    EXPECT_EQ(bgr[2], 0);   // R
}

TEST(FrameAcceptanceTest, TimerPeriods) {
    EXPECT_EQ(FrameTimerPeriodMs(ViewMode::Live, 1), 10);
    // The index is the camera count: the period peaks at 40 ms for one camera and is back at 10 ms
    // for five and six.
    const int expected[] = {10, 40, 30, 30, 15, 10, 10};
    for (int cameras = 0; cameras <= 6; ++cameras)
        EXPECT_EQ(FrameTimerPeriodMs(ViewMode::Search, cameras), expected[cameras]) << cameras;
}

TEST(FrameAcceptanceTest, ByViewMode) {
    SharedState s;
    s.SetMode(ViewMode::Live);
    s.liveDivisionCount = 4;
    s.channels[1 * 16 + 2].division = 3; // recorder 1, camera 2 in division 3
    s.channels[1 * 16 + 5].division = 7; // beyond a 4-division layout
    EXPECT_TRUE(AcceptVideoFrame(s, 1, 2));
    EXPECT_FALSE(AcceptVideoFrame(s, 1, 5));
    EXPECT_FALSE(AcceptVideoFrame(s, 1, 0)) << "not in any division";

    // With one division the zoomed index decides instead of the layout bound: camera 5 in division
    // 7 now passes, camera 2 in division 3 does not.
    s.liveDivisionCount = 1;
    s.liveZoomedDivision = 7;
    EXPECT_FALSE(AcceptVideoFrame(s, 1, 2)) << "a one-division layout takes only its zoomed division";
    EXPECT_TRUE(AcceptVideoFrame(s, 1, 5));

    s.SetMode(ViewMode::RemoteSetup);
    s.setupPreviewCamera = 5;
    EXPECT_TRUE(AcceptVideoFrame(s, 1, 5));
    EXPECT_FALSE(AcceptVideoFrame(s, 1, 2));

    s.SetMode(ViewMode::Search);
    EXPECT_TRUE(AcceptVideoFrame(s, 1, 0));
    for (ViewMode m : {ViewMode::Idle, ViewMode::LocalSetup}) {
        s.SetMode(m);
        EXPECT_FALSE(AcceptVideoFrame(s, 1, 5));
    }
}

TEST(FrameAcceptanceTest, SearchPacingMarksChosenEnabledCamerasTenFramesBehind) {
    SharedState s;
    s.searchCameraMask = 0b0111; // cameras 0, 1, 2 chosen
    s.searchDivisions[1].enabled = 1;
    s.searchDivisions[2].enabled = 0; // chosen but not shown
    s.searchDivisions[3].enabled = 1; // shown but not chosen
    // Camera 0 delivers ten frames while the others deliver none; the tenth call returns true and
    // flags camera 1, the only other one both chosen and enabled.
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(UpdateSearchPacing(s, 0, 4));
    EXPECT_TRUE(UpdateSearchPacing(s, 0, 4));
    EXPECT_EQ(s.searchBehind[1].load(), 1);
    EXPECT_EQ(s.searchBehind[2].load(), 0);
    EXPECT_EQ(s.searchBehind[3].load(), 0);
    EXPECT_EQ(s.searchFrameCounters[0].load(), 0) << "counters start again";
    // A frame of camera 1 clears its own flag.
    UpdateSearchPacing(s, 1, 4);
    EXPECT_EQ(s.searchBehind[1].load(), 0);
}

TEST(ConnectionTextsTest, LoginFailuresAndDisconnectReasons) {
    EXPECT_EQ(LoginFailureText(1006), QStringLiteral("Connection failed.Wrong Password."));
    EXPECT_EQ(LoginFailureText(1002), QStringLiteral("Connection failed.Wrong IP address or Port number."));
    EXPECT_EQ(LoginFailureText(1004), QStringLiteral("Connection failed. Cannot receive data."));
    EXPECT_FALSE(LoginFailureText(1000).isEmpty());
    EXPECT_FALSE(LoginFailureText(1001).isEmpty());

    EXPECT_EQ(DisconnectReasonText(101, 0x10003), QStringLiteral("Remote is disconnected by power off"));
    EXPECT_EQ(DisconnectReasonText(101, 0x20001),
              QStringLiteral("The connection has been interrupted by another Remote."));
    // Detail 0x10003 yields the power-off text under code 101 but not here, so the event code
    // takes part in the choice.
    EXPECT_EQ(DisconnectReasonText(110, 0x10003),
              QStringLiteral("Remote is disconnected by timezone changed"));
    EXPECT_EQ(DisconnectReasonText(101, DVR_CLOSE_LOST), QStringLiteral("Remote was disconnected."));
    EXPECT_FALSE(DisconnectReasonText(101, 0).has_value());
    EXPECT_FALSE(DisconnectReasonText(101, 0x10009).has_value());

    // Pairs of model number and camera count; the number itself is no count, as model 2 has 4
    // cameras and model 5 has 16.
    const int models[][2] = {{13, 4}, {2, 4}, {8, 8}, {17, 8}, {12, 16}, {5, 16}, {0, 16}};
    for (const auto& m : models)
        EXPECT_EQ(dvrCameraCountForModel(m[0]), m[1]) << m[0];
}

} // namespace
