#include "app/PlaybackRequest.h"
#include "app/ModeRules.h"

#include <gtest/gtest.h>

namespace {

struct Hms {
    int hour, minute, second;
};

void ExpectTime(const _sDVR_DTIME& t, QDate day, Hms hms, const char* what) {
    EXPECT_EQ(t.year, day.year()) << what;
    EXPECT_EQ(t.month, day.month()) << what;
    EXPECT_EQ(t.day, day.day()) << what;
    EXPECT_EQ(t.hour, hms.hour) << what;
    EXPECT_EQ(t.minute, hms.minute) << what;
    EXPECT_EQ(t.second, hms.second) << what;
    EXPECT_EQ(t.zoneA, 9) << what;
    EXPECT_EQ(t.zoneB, -30) << what;
}

TEST(PlaybackRequest, ForwardRunsToTheDaysEndAndReverseFromItsStart) {
    const std::int32_t zone[2] = {9, -30};
    const QDate day(2026, 2, 28);
    struct Case {
        int direction;
        Hms chosen;
        Hms from, to;
    } cases[] = {
        {kPlayForward, {10, 0, 0}, {10, 0, 0}, {23, 59, 59}},
        {kPlayReverse, {10, 0, 0}, {0, 0, 0}, {10, 0, 0}},
        {kPlayForward, {0, 0, 0}, {0, 0, 0}, {23, 59, 59}},
        {kPlayReverse, {23, 59, 59}, {0, 0, 0}, {23, 59, 59}},
    };
    for (const Case& c : cases) {
        const QDateTime chosen(day, QTime(c.chosen.hour, c.chosen.minute, c.chosen.second));
        const SearchPlayRequest r = BuildSearchPlayRequest(chosen, c.direction, 3, zone, 0x0005);
        ExpectTime(r.from, day, c.from, "from");
        ExpectTime(r.to, day, c.to, "to");
        EXPECT_EQ(r.direction, c.direction);
        EXPECT_EQ(r.speed, 4);
        EXPECT_EQ(r.flag, 0);
        EXPECT_EQ(r.cameraMask, 0x0005);
    }
}

TEST(PlaybackRequest, SliderPositionsGiveSpeedsOneToSixtyFour) {
    const int speeds[] = {1, 2, 4, 8, 16, 32, 64};
    for (int position = 1; position <= 7; ++position) {
        EXPECT_EQ(SpeedForPosition(position), speeds[position - 1]);
        EXPECT_EQ(SpeedLabel(position), QStringLiteral("%1X").arg(speeds[position - 1]));
    }
    // A slider that reports outside its range still asks for a speed the recorder knows.
    EXPECT_EQ(SpeedForPosition(0), 1);
    EXPECT_EQ(SpeedForPosition(9), 64);
}

TEST(PlaybackRequest, FrameMinutesMoveThePickerOnlyInThePlayDirection) {
    struct Case {
        int direction, last, frame;
        bool taken;
    } cases[] = {
        {kPlayForward, -1, 0, true},     {kPlayForward, 600, 601, true},  {kPlayForward, 600, 600, false},
        {kPlayForward, 600, 599, false}, {kPlayReverse, -1, 1439, true},  {kPlayReverse, 600, 599, true},
        {kPlayReverse, 600, 600, false}, {kPlayReverse, 600, 601, false}, {kPlayPaused, 600, 601, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TakesFrameMinute(c.direction, c.last, c.frame), c.taken)
            << c.direction << " " << c.last << " " << c.frame;
}

TEST(PlaybackRequest, RecorderTimeRoundTripsAndRejectsNonsense) {
    const std::int32_t zone[2] = {0, 0};
    const QDateTime t(QDate(2026, 12, 15), QTime(8, 9, 10));
    EXPECT_EQ(FromDvrTime(ToDvrTime(t, zone)), t);
    _sDVR_DTIME bad = ToDvrTime(t, zone);
    bad.month = 13;
    EXPECT_FALSE(FromDvrTime(bad).isValid());
}

TEST(ModeRules, ModeChangesAllowedRefusedAndRefusedWhilePlaying) {
    struct Case {
        ViewMode from, to;
        bool playing;
        SwitchVerdict verdict;
    } cases[] = {
        {ViewMode::Idle, ViewMode::Live, false, SwitchVerdict::Allowed},
        {ViewMode::Live, ViewMode::Search, false, SwitchVerdict::Allowed},
        {ViewMode::Search, ViewMode::Live, false, SwitchVerdict::Allowed},
        {ViewMode::Live, ViewMode::FullScreen, false, SwitchVerdict::Allowed},
        {ViewMode::Idle, ViewMode::LocalSetup, false, SwitchVerdict::Allowed},
        {ViewMode::Idle, ViewMode::Idle, false, SwitchVerdict::Allowed},
        {ViewMode::Search, ViewMode::Search, false, SwitchVerdict::SameMode},
        {ViewMode::LocalSetup, ViewMode::LocalSetup, false, SwitchVerdict::SameMode},
        {ViewMode::Search, ViewMode::Search, true, SwitchVerdict::SameMode},
        {ViewMode::Search, ViewMode::Live, true, SwitchVerdict::PlaybackRunning},
        {ViewMode::Search, ViewMode::RemoteSetup, true, SwitchVerdict::PlaybackRunning},
        {ViewMode::Search, ViewMode::Idle, true, SwitchVerdict::PlaybackRunning},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckModeChange(c.from, c.to, c.playing), c.verdict)
            << int(c.from) << " -> " << int(c.to) << " playing " << c.playing;
}

TEST(ModeRules, AccountGroups) {
    struct Case {
        int group;
        const char* user;
        AccountRights rights;
    } cases[] = {
        {1, "ADMIN", {true, true, true, true}},     {1, "admin", {true, true, false, true}},
        {1, "ADMIN2", {true, true, false, true}},   {1, "operator", {true, true, false, true}},
        {2, "ADMIN", {true, true, false, false}},   {3, "ADMIN", {true, false, false, false}},
        {0, "ADMIN", {false, false, false, false}}, {4, "ADMIN", {false, false, false, false}},
    };
    for (const Case& c : cases) {
        const AccountRights r = RightsForGroup(c.group, QString::fromLatin1(c.user));
        EXPECT_EQ(r.known, c.rights.known) << c.group << c.user;
        EXPECT_EQ(r.search, c.rights.search) << c.group << c.user;
        EXPECT_EQ(r.setupButton, c.rights.setupButton) << c.group << c.user;
        EXPECT_EQ(r.setupMenu, c.rights.setupMenu) << c.group << c.user;
    }
}

} // namespace
