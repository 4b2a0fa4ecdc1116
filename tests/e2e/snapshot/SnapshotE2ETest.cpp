// Snapshots the operator's way against a real ubo-recorder on loopback, on both display paths:
// Search, a camera chosen, play, pause, one division shown by a double click, "PrintScreen", the
// "Save as" dialog's file name and Enter; then the BMP and JPEG files that come of it, held against
// the division on screen. The snapshot button follows the division count and the playback.
#include "SnapshotWindowFixture.h"

namespace {

using SnapshotE2ETest = SnapshotWindowFixture;

TEST_P(SnapshotE2ETest, APausedDivisionIsSavedAsBmpAndJpegThroughTheSaveDialog) {
    PlayAndPause();
    EXPECT_FALSE(SnapshotEnabled()) << "four divisions shown";

    DoubleClickDivision();
    ASSERT_TRUE(WaitFor([&] { return state.searchDivisionCount.load() == 1; })) << "no zoom";
    ASSERT_TRUE(WaitFor([&] { return SnapshotEnabled(); }));
    // The paused picture comes back into the one division.
    ASSERT_TRUE(WaitFor([&] { return Spread(FromImage(Division())) > 40; }));
    Pump(300);
    const Rgb division = FromImage(Division());

    const QString bmp = QDir(saving).filePath(QStringLiteral("snap.bmp"));
    SaveSnapshotAs(bmp);
    QFile file(bmp);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // 704 x 480: 54 header bytes and 480 rows of 2112.
    EXPECT_EQ(bytes.size(), 1013814);
    EXPECT_EQ(bytes.left(2), QByteArray("BM"));
    EXPECT_EQ(U32(bytes, 2), 1013814u);
    EXPECT_EQ(U32(bytes, 10), 54u);
    EXPECT_EQ(U32(bytes, 14), 40u);
    EXPECT_EQ(U16(bytes, 28), 24);
    const Rgb picture = ReadBmp(bytes);
    ASSERT_EQ(picture.width, 704);
    ASSERT_EQ(picture.height, 480);
    EXPECT_GT(Spread(picture), 40) << "a flat picture";
    EXPECT_LT(Apart(picture, division), 6) << "the BMP is not the division's picture";

    const QString jpeg = QDir(saving).filePath(QStringLiteral("snap.jpg"));
    SaveSnapshotAs(jpeg);
    const Rgb decoded = DecodeJpeg(jpeg);
    ASSERT_EQ(decoded.width, 704);
    ASSERT_EQ(decoded.height, 480);
    EXPECT_LT(Apart(decoded, picture), 3) << "the JPEG is not the BMP's picture";
    EXPECT_TRUE(shown.empty()) << shown.front().toStdString();
}

TEST_P(SnapshotE2ETest, TheSnapshotButtonFollowsTheDivisionCountAndThePlayback) {
    PlayAndPause();
    EXPECT_FALSE(SnapshotEnabled());
    DoubleClickDivision();
    ASSERT_TRUE(WaitFor([&] { return SnapshotEnabled(); })) << "one division after a double click";

    // A layout change in Search while paused applies the rule again.
    Button(IDC_DIVISION4)->click();
    ASSERT_TRUE(WaitFor([&] { return state.searchDivisionCount.load() == 4; }));
    EXPECT_TRUE(WaitFor([&] { return !SnapshotEnabled(); })) << "four divisions";
    dialog->OnCommand(ID_VIEW_DIVISION1);
    ASSERT_TRUE(WaitFor([&] { return state.searchDivisionCount.load() == 1; }));
    EXPECT_TRUE(WaitFor([&] { return SnapshotEnabled(); })) << "one division by its button";

    // Playing takes it away; pausing gives it back.
    Button(IDC_PLAY_RIGHT)->click();
    EXPECT_FALSE(SnapshotEnabled()) << "while playing";
    ASSERT_TRUE(WaitFor([&] { return state.searchPlaying.load() == 1; }));
    Button(IDC_DIVISION4)->click();
    dialog->OnCommand(ID_VIEW_DIVISION1);
    Pump(300);
    EXPECT_FALSE(SnapshotEnabled()) << "a layout change while playing";
    ASSERT_TRUE(WaitFor([&] { return Button(IDC_PLAY_STOP)->isEnabled(); }));
    Button(IDC_PLAY_STOP)->click();
    EXPECT_TRUE(WaitFor([&] { return SnapshotEnabled(); })) << "paused in one division";
}

INSTANTIATE_TEST_SUITE_P(BothDisplays, SnapshotE2ETest,
                         ::testing::Values(DisplayMode::DirectDraw, DisplayMode::Rgb),
                         [](const ::testing::TestParamInfo<DisplayMode>& info) {
                             return info.param == DisplayMode::Rgb ? std::string("Rgb") : std::string("Yuv");
                         });

} // namespace
