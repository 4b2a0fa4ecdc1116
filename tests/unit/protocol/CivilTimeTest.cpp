#include "ubo/protocol/CivilTime.h"

#include <gtest/gtest.h>

using namespace ubo::proto;

TEST(CivilTime, RoundTripsAcrossLeapDaysAndCenturies) {
    for (int64_t s : {0LL, 951782400LL /*2000-02-29*/, 4107542400LL /*2100-03-01*/, 1709251199LL}) {
        CivilTime c = secondsToCivil(s);
        EXPECT_EQ(civilToSeconds(c), s);
        EXPECT_TRUE(isValidCivil(c));
    }
    EXPECT_EQ(daysInMonth(2100, 2), 28);
    EXPECT_EQ(daysInMonth(2000, 2), 29);
    EXPECT_EQ(weekday(daysFromCivil(2006, 3, 3)), 5); // a Friday
    CivilTime c = secondsToCivil(951782400LL);
    EXPECT_EQ(c.year, 2000);
    EXPECT_EQ(c.month, 2);
    EXPECT_EQ(c.day, 29);
}
