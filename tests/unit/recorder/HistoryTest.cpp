#include "ubo/recorder/History.h"

#include <gtest/gtest.h>

#include <set>

using namespace ubo::recorder;

namespace {

constexpr int64_t kDay = 20000; // a day number well inside the epoch
constexpr int64_t kFar = (kDay + 10) * 86400;

// Reads as the client does: a full batch is followed by a query from its last entry's second, which
// returns that second's entries again.
std::vector<HistoryEntry> all(const History& h, int64_t from, int64_t to, uint32_t kinds) {
    std::set<HistoryEntry> out;
    HistoryEntry buf[100];
    for (;;) {
        int n = h.query(from, to, kinds, 100, kFar, buf);
        out.insert(buf, buf + n);
        if (n < 100)
            return {out.begin(), out.end()};
        EXPECT_NE(buf[0].wall, buf[99].wall) << "a second with 100 entries would never be left";
        from = buf[99].wall;
    }
}

} // namespace

TEST(History, DayMapFromRecordingEntriesMatchesTheRecordings) {
    History h(16, kDay - 3, kDay);
    for (int64_t day = kDay - 3; day <= kDay; ++day) {
        const int64_t base = day * 86400;
        std::vector<std::set<int>> marked(16);
        for (const auto& e : all(h, base, base + 86399, 16))
            marked[e.camera].insert(static_cast<int>((e.wall - base) / 900));
        for (int c = 0; c < 16; ++c)
            for (int q = 0; q < 96; ++q) {
                // A quarter hour is marked exactly when some second of it is recorded.
                bool any = false;
                for (int64_t t = base + q * 900; t < base + q * 900 + 900 && !any; t += 30)
                    any = h.recorded(c, t, kFar);
                any = any || h.recorded(c, base + q * 900 + 899, kFar);
                ASSERT_EQ(marked[c].count(q) == 1, any)
                    << "day " << day << " camera " << c << " quarter " << q;
            }
        if (day == h.emptyDay()) {
            EXPECT_TRUE(all(h, base, base + 86399, 16).empty());
        } else {
            EXPECT_EQ(marked[0].size(), 96u); // camera 1 records round the clock
        }
    }
}

TEST(History, QueryIsOrderedLimitedAndStopsAtNow) {
    History h(16, kDay - 1, kDay);
    const int64_t base = (kDay - 1) * 86400;
    HistoryEntry buf[100];
    const int n = h.query(base, base + 86399, 0x3F, 100, kFar, buf);
    ASSERT_EQ(n, 100);
    for (int i = 1; i < n; ++i)
        EXPECT_FALSE(buf[i] < buf[i - 1]);
    std::set<int> kinds;
    for (const auto& e : all(h, base, base + 86399, 0x3F))
        kinds.insert(e.kind);
    EXPECT_EQ(kinds, (std::set<int>{1, 2, 4, 8, 16, 32}));
    // Nothing after the recorder's present is visible.
    const int64_t now = base + 12 * 3600;
    EXPECT_EQ(h.query(now + 1, base + 86399, 0x3F, 100, now, buf), 0);
    EXPECT_FALSE(h.recorded(0, now + 1, now));
    EXPECT_TRUE(h.recorded(0, now, now));
}

TEST(History, NextRecordedSkipsGapsBothWays) {
    History h(4, kDay - 1, kDay);
    const auto& runs = h.runs(2);
    ASSERT_GE(runs.size(), 2u);
    const int64_t gapStart = runs[0].end + 1, gapEnd = runs[1].start - 1;
    ASSERT_LT(gapStart, gapEnd);
    int64_t t = 0;
    ASSERT_TRUE(h.nextRecorded(1u << 2, gapStart, true, 0, kFar, kFar, t));
    EXPECT_EQ(t, runs[1].start);
    ASSERT_TRUE(h.nextRecorded(1u << 2, gapEnd, false, 0, kFar, kFar, t));
    EXPECT_EQ(t, runs[0].end);
    EXPECT_FALSE(h.nextRecorded(1u << 2, gapStart, true, 0, runs[1].start - 1, kFar, t));
}
