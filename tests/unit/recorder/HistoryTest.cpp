#include "ubo/recorder/History.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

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

// A week's history holds every entry the log viewer has a text for, so each text can be seen.
TEST(History, AWeekHoldsEveryKindCodeAndCause) {
    History h(16, kDay - 7, kDay);
    std::set<std::tuple<int, int, int>> seen; // kind, code, sub-code where it tells
    for (const auto& e : all(h, (kDay - 7) * 86400, kDay * 86400 + 86399, 0x3F)) {
        const bool subCodeTells = (e.kind == 1 && e.code == 0x0200) || (e.kind == 16 && e.code != 0x8000);
        seen.insert({e.kind, e.code, subCodeTells ? e.subCode : 0});
    }
    const std::tuple<int, int, int> expected[] = {
        {1, 0x0004, 0},      {1, 0x0008, 0},      {1, 0x0010, 0},      {1, 0x0020, 0},
        {1, 0x0040, 0},      {1, 0x0080, 0},      {1, 0x0100, 0},      {1, 0x0200, 0x0004},
        {1, 0x0200, 0x0008}, {1, 0x0200, 0x0010}, {1, 0x0200, 0x0020}, {1, 0x0200, 0x0040},
        {1, 0x0200, 0x0080}, {1, 0x0200, 0x0200}, {1, 0x0400, 0},      {1, 0x0800, 0},
        {2, 0x0001, 0},      {2, 0x0002, 0},      {2, 0x0004, 0},      {2, 0x0008, 0},
        {2, 0x0010, 0},      {2, 0x0020, 0},      {2, 0x0040, 0},      {2, 0x0080, 0},
        {4, 0x0001, 0},      {4, 0x0002, 0},      {4, 0x0004, 0},      {4, 0x0008, 0},
        {8, 0x0004, 0},      {8, 0x0008, 0},      {16, 0x0001, 1},     {16, 0x0001, 2},
        {16, 0x0001, 4},     {16, 0x0001, 8},     {16, 0x0002, 1},     {16, 0x0002, 2},
        {16, 0x0002, 4},     {16, 0x0002, 8},     {16, 0x8000, 0},     {32, 0x0001, 0},
        {32, 0x0002, 0},
    };
    for (const auto& [kind, code, sub] : expected)
        EXPECT_EQ(seen.count({kind, code, sub}), 1u) << "kind " << kind << " code " << code << " sub " << sub;
}
