// The values the setup pages show for the record's bytes, and the schedule cell codes.
#include "setup/SetupEncodings.h"

#include <gtest/gtest.h>

namespace {

namespace SE = SetupEncodings;

// Resolution codes without an entry of their own, 9 and 0 here, show the smallest size. The second
// argument picks the line count: code 4 is 704x480 with 0 and 704x576 with 1.
TEST(SetupEncodings, ResolutionFrameRateQualityAndAudioTexts) {
    EXPECT_EQ(SE::ResolutionText(1, 0), QStringLiteral("352x240"));
    EXPECT_EQ(SE::ResolutionText(2, 0), QStringLiteral("704x240"));
    EXPECT_EQ(SE::ResolutionText(4, 0), QStringLiteral("704x480"));
    EXPECT_EQ(SE::ResolutionText(9, 0), QStringLiteral("352x240"));
    EXPECT_EQ(SE::ResolutionText(2, 1), QStringLiteral("704x288"));
    EXPECT_EQ(SE::ResolutionText(4, 1), QStringLiteral("704x576"));
    EXPECT_EQ(SE::ResolutionText(0, 1), QStringLiteral("352x288"));
    // Rates are converted only in some cases: 15 shows as 13 with video 1 and 4 channels, but
    // stays 15 with 16 channels or with video 0. A rate of 12 passes through unchanged.
    const struct {
        int rate, video, channels;
        const char* shown;
    } kRates[] = {{7, 1, 4, "6"},    {10, 1, 4, "8"},  {15, 1, 4, "13"}, {30, 1, 4, "25"},
                  {15, 1, 16, "15"}, {15, 0, 4, "15"}, {12, 1, 4, "12"}};
    for (const auto& r : kRates)
        EXPECT_EQ(SE::FrameRateText(static_cast<std::uint8_t>(r.rate), r.video, r.channels),
                  QLatin1String(r.shown));
    EXPECT_EQ(SE::QualityText(3), QStringLiteral("Highest"));
    // The stored channel counts from zero and the upper bits of 0xF1 do not affect it, so 1 shows
    // as "2". With two channels, 2 is past the last one and shows as "Off".
    EXPECT_EQ(SE::AudioText(0xF1, 2), QStringLiteral("2"));
    EXPECT_EQ(SE::AudioText(0x02, 2), QStringLiteral("Off"));
    EXPECT_EQ(SE::AudioText(0x03, 4), QStringLiteral("4"));
    EXPECT_EQ(SE::FrameBudget(16, 0), 132);
    EXPECT_EQ(SE::FrameBudget(8, 1), 103);
}

TEST(SetupEncodings, EveryCombinationOfKindsHasItsCodeAndBack) {
    // The columns run continuous, alarm, motion, yet motion alone is 2 and alarm alone is 4.
    // Combinations have codes of their own, not sums: alarm with motion is 64, not 6.
    const struct {
        bool continuous, alarm, motion;
        int code;
    } kCodes[] = {{false, false, false, 0}, {true, false, false, 1}, {false, false, true, 2},
                  {false, true, false, 4},  {false, true, true, 64}, {true, true, true, 128},
                  {true, true, false, 256}, {true, false, true, 512}};
    for (const auto& c : kCodes) {
        EXPECT_EQ(SE::CellCode(c.continuous, c.alarm, c.motion), c.code);
        bool continuous, alarm, motion;
        // The three flags start uninitialised, so a failed decode must end the test before they
        // are read.
        ASSERT_TRUE(SE::CellKinds(c.code, continuous, alarm, motion));
        EXPECT_EQ(continuous, c.continuous);
        EXPECT_EQ(alarm, c.alarm);
        EXPECT_EQ(motion, c.motion);
    }
    bool a, b, c;
    // Continuous plus motion would add up to 3, but that pair is 512, so 3 is refused.
    EXPECT_FALSE(SE::CellKinds(3, a, b, c));
}

TEST(SetupEncodings, DurationsStoreSecondsAndShowTheItemOfAStoredValue) {
    // Rows stand in the order of the list, because the row number serves as the item index below.
    const struct {
        const char* item;
        std::int32_t seconds;
    } kDurations[] = {{"Until Key pressed", 0}, {"5 sec", 5},   {"10 sec", 10}, {"15 sec", 15},
                      {"20 sec", 20},           {"30 sec", 30}, {"40 sec", 40}, {"1 min", 60},
                      {"2 min", 120},           {"3 min", 180}, {"5 min", 300}};
    const QStringList items = SE::Durations();
    // A size mismatch stops here, since the loop indexes the table by the list's length.
    ASSERT_EQ(items.size(), static_cast<qsizetype>(std::size(kDurations)));
    for (int i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i], QLatin1String(kDurations[i].item));
        // No row holds 77, so a wrong fall back to the stored value would show.
        EXPECT_EQ(SE::DurationSeconds(i, 77), kDurations[i].seconds) << kDurations[i].item;
        EXPECT_EQ(SE::DurationIndex(kDurations[i].seconds), i) << kDurations[i].item;
    }
    // A stored value no item shows selects none, and with none chosen the stored value stays.
    for (const std::int32_t stored : {25, -1, 7200, 1})
        EXPECT_EQ(SE::DurationIndex(stored), -1) << stored;
    EXPECT_EQ(SE::DurationSeconds(-1, 25), 25);
    // The size is one past the last index, which counts as no choice just as -1 does.
    EXPECT_EQ(SE::DurationSeconds(static_cast<int>(items.size()), 25), 25);
}

} // namespace
