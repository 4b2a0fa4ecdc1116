// When a lost connection is tried again: the pauses between logins, and which failures end the
// trying.
#include "connection/RetryPolicy.h"
#include "qvdvrsdk.h"

#include <gtest/gtest.h>

namespace {

TEST(RetryPolicy, PausesDoubleFromOneSecondUpToHalfAMinute) {
    // The pause is 1000 ms doubled once per attempt: attempt 4 gives 16000, and attempt 5 would
    // give 32000 but is held at 30000.
    const int expected[] = {1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000};
    for (int attempt = 0; attempt < 8; ++attempt)
        EXPECT_EQ(RetryPolicy::PauseMs(attempt), expected[attempt]) << attempt;
    // Doubling a thousand times would leave the range of int, so the cap has to take hold before
    // the arithmetic can overflow.
    EXPECT_EQ(RetryPolicy::PauseMs(1000), 30000) << "no overflow after many attempts";
}

TEST(RetryPolicy, OnlyARecorderOutOfReachIsAskedAgain) {
    const std::pair<int, bool> cases[] = {
        {DVR_ERR_CONNECT, true},   {DVR_ERR_TRANSFER, true},          {DVR_ERR_TIMEOUT, true},
        {DVR_ERR_CLOSED, true},    {DVR_ERR_NO_DATA, true},           {DVR_ERR_USER, false},
        {DVR_ERR_PASSWORD, false}, {DVR_ERR_TOO_MANY_CLIENTS, false}, {DVR_ERR_BACKUP_SESSION, false},
        {DVR_ERR_PROTOCOL, false}, {DVR_ERR_INVALID_ARG, false},      {DVR_ERR_REFUSED, false},
    };
    for (const auto& [code, retried] : cases)
        EXPECT_EQ(RetryPolicy::WorthRetrying(code), retried) << code;
}

TEST(RetryPolicy, EveryClosingIsTriedAgainButAnInterruptionForAnotherRemote) {
    struct Case {
        int code;
        int detail;
        bool retried;
    };
    // Detail 0x20001 stops the trying under DVR_EVENT_CLOSED, but the same value with
    // DVR_EVENT_ZONE_CHANGED is still retried. 0x20007 is refused as well, so the rule covers more
    // than that one detail.
    const Case cases[] = {
        {DVR_EVENT_CLOSED, 0x10003, true}, // power off
        {DVR_EVENT_CLOSED, 0x10001, true}, // address changed
        {DVR_EVENT_CLOSED, 0, true},       // no reason given
        {DVR_EVENT_ZONE_CHANGED, 0x20001, true},
        {DVR_EVENT_CLOSED, 0x20001, false}, // another remote took over
        {DVR_EVENT_CLOSED, 0x20007, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RetryPolicy::RetriesClosing(c.code, c.detail), c.retried) << std::hex << c.detail;
}

} // namespace
