#include "qvXTime.h"

#include <gtest/gtest.h>

TEST(QvXTime, RecorderClockUnderItsZone) {
    qvXTime t;
    t.setTimezone(540, 60); // +09:00 with an hour of daylight saving
    t.setTime(1141340709);  // 2006-03-02 23:05:09 UTC
    EXPECT_EQ(t.getYear(), 2006);
    EXPECT_EQ(t.getMonth(), 3);
    EXPECT_EQ(t.getDay(), 3);
    EXPECT_EQ(t.getHour(), 9);
    EXPECT_EQ(t.getMinute(), 5);
    EXPECT_EQ(t.getSecond(), 9);
    _sDVR_DTIME d;
    t.toDTime(&d);
    struct tm tm;
    EXPECT_EQ(qvXTime::toTime(&d, &tm, 0), 1141340709);
    EXPECT_EQ(tm.tm_mday, 3);
    EXPECT_EQ(tm.tm_mon, 2);
    EXPECT_EQ(tm.tm_year, 106);
    EXPECT_EQ(tm.tm_hour, 9);
    EXPECT_EQ(tm.tm_wday, 5);
    EXPECT_EQ(tm.tm_yday, 61);
    EXPECT_EQ(tm.tm_isdst, 1);
}

TEST(QvXTime, UnsetOrImpossibleRecordsAreRefused) {
    _sDVR_DTIME d = qvXTime::makeDTime(2023, 2, 29, 0, 0, 0, 0, 0);
    struct tm tm;
    EXPECT_EQ(qvXTime::toTime(&d, &tm), -1);
    EXPECT_EQ(tm.tm_year, 0);
    d = qvXTime::makeDTime(0xFFFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0);
    EXPECT_EQ(qvXTime::toTime(&d, &tm), -1);
    EXPECT_EQ(qvXTime::toTime(nullptr, &tm), -1);
}
