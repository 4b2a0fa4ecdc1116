// What a recorder's log says about a day: recorded quarter hours per camera, read page by page.
#include "search/DayLog.h"
#include "app/PlaybackRequest.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

const QDate kDay(2026, 3, 14);
const std::int32_t kZone[2] = {60, 0};

_sDVR_DTIME At(const QDate& day, int h, int m, int s) {
    return ToDvrTime(QDateTime(day, QTime(h, m, s)), kZone);
}

struct Entry {
    _sDVR_DTIME time;
    int camera;
};

// A recorder's log of recordings, served in pages of at most 100 entries from `from` on, as the
// recorder library does; counts the pages handed out and given back.
struct FakeLog {
    std::vector<Entry> entries;
    int failAtRead = -1;
    int reads = 0;
    int outstanding = 0;
    std::vector<_sDVR_DTIME> asked;

    LogPages Pages() {
        LogPages log;
        log.read = [this](const _sDVR_DTIME& from, const _sDVR_DTIME& to, _sDVR_LOG_BUFFER** page) {
            asked.push_back(from);
            if (reads++ == failAtRead || reads > 1000)
                return DVR_ERR_TRANSFER;
            auto buffer = std::make_unique<_sDVR_LOG_BUFFER>();
            const QDateTime start = FromDvrTime(from), end = FromDvrTime(to);
            for (const Entry& e : entries) {
                const QDateTime t = FromDvrTime(e.time);
                if (t < start || t > end || buffer->count == DVR_MAX_LOG_ENTRIES)
                    continue;
                buffer->entries[buffer->count].time = e.time;
                buffer->entries[buffer->count].camera = e.camera;
                ++buffer->count;
            }
            ++outstanding;
            *page = buffer.release();
            return DVR_OK;
        };
        log.release = [this](_sDVR_LOG_BUFFER* page) {
            --outstanding;
            delete page;
        };
        return log;
    }
};

TEST(DayLogTest, QuarterHoursOfEntriesAtTheDaysEdges) {
    const struct {
        _sDVR_DTIME time;
        int quarter;
    } cases[] = {
        {At(kDay, 0, 0, 0), 0},
        {At(kDay, 0, 14, 59), 0},
        {At(kDay, 0, 15, 0), 1},
        {At(kDay, 23, 59, 59), 95},
        {At(kDay.addDays(-1), 23, 59, 59), -1}, // the evening before is not the first quarter hour
        {At(kDay.addDays(1), 0, 0, 0), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuarterHourOf(c.time, kDay), c.quarter) << FromDvrTime(c.time).toString().toStdString();
}

TEST(DayLogTest, TheDayMapMarksEachCamerasRecordedQuarterHours) {
    FakeLog log;
    log.entries = {{At(kDay, 0, 15, 0), 0},
                   {At(kDay, 10, 7, 0), 2},
                   {At(kDay, 23, 59, 59), 3},
                   // Cameras past the recorder's count wrap round it.
                   {At(kDay, 12, 0, 0), 5}};
    DayMapBytes map{};
    ASSERT_TRUE(ReadDayMap(kDay, kZone, 4, log.Pages(), map));
    std::vector<int> marked;
    for (std::size_t i = 0; i < map.size(); ++i)
        if (map[i])
            marked.push_back(static_cast<int>(i));
    EXPECT_EQ(marked, (std::vector<int>{0 * 96 + 1, 1 * 96 + 48, 2 * 96 + 40, 3 * 96 + 95}));
    EXPECT_EQ(log.outstanding, 0);
}

TEST(DayLogTest, FullPagesAreFollowedFromTheirLastEntryAndEveryPageIsReleased) {
    FakeLog log;
    for (int i = 0; i < 150; ++i)
        log.entries.push_back({At(kDay, i / 60, i % 60, 0), i % 4});
    DayMapBytes map{};
    ASSERT_TRUE(ReadDayMap(kDay, kZone, 4, log.Pages(), map));
    ASSERT_EQ(log.asked.size(), 2u);
    EXPECT_EQ(FromDvrTime(log.asked[1]), FromDvrTime(log.entries[99].time));
    EXPECT_TRUE(map[0 * 96 + 9]) << "02:29 of camera 1 came with the second page";
    EXPECT_EQ(log.outstanding, 0);
}

// A hundred entries within one second would start every next page where the last one started.
TEST(DayLogTest, AFullPageThatDoesNotMoveOnEndsTheReading) {
    FakeLog log;
    for (int i = 0; i < 120; ++i)
        log.entries.push_back({At(kDay, 0, 0, 0), i % 4});
    DayMapBytes map{};
    ASSERT_TRUE(ReadDayMap(kDay, kZone, 4, log.Pages(), map));
    EXPECT_LE(log.reads, 2);
    EXPECT_EQ(log.outstanding, 0);
}

// The recorder answers a page from its `from` second on, so the second a full page ends at comes
// again at the head of the next page: its entries already handed out are not handed out again.
TEST(DayLogTest, ARangeReadsEachEntryOnceInTheRecordersOrder) {
    FakeLog log;
    // 250 entries, three to a second: every full page ends within a second.
    for (int i = 0; i < 250; ++i)
        log.entries.push_back({At(kDay, 8, i / 3 / 60, i / 3 % 60), i});
    LogRangeReader reader(At(kDay, 8, 0, 0), At(kDay, 9, 0, 0));
    std::vector<int> handed;
    const auto take = [&](const _sDVR_LOG_ENTRY& e) { handed.push_back(e.camera); };
    LogRangeReader::Step step;
    int pages = 0;
    while ((step = reader.ReadPage(log.Pages(), take)) == LogRangeReader::Step::More && ++pages < 10) {
    }
    EXPECT_EQ(step, LogRangeReader::Step::Done);
    std::vector<int> expected(250);
    for (int i = 0; i < 250; ++i)
        expected[i] = i;
    EXPECT_EQ(handed, expected);
    EXPECT_EQ(log.outstanding, 0);

    // A read that fails part way leaves what came before it, and says so.
    FakeLog failing;
    failing.entries = log.entries;
    failing.failAtRead = 1;
    LogRangeReader cut(At(kDay, 8, 0, 0), At(kDay, 9, 0, 0));
    handed.clear();
    EXPECT_EQ(cut.ReadPage(failing.Pages(), take), LogRangeReader::Step::More);
    EXPECT_EQ(cut.ReadPage(failing.Pages(), take), LogRangeReader::Step::Failed);
    EXPECT_EQ(handed.size(), 100u);
    EXPECT_EQ(failing.outstanding, 0);
}

TEST(DayLogTest, AFailedReadGivesNoMapAndNoRecordedDay) {
    FakeLog log;
    for (int i = 0; i < 150; ++i)
        log.entries.push_back({At(kDay, 1, i % 60, i / 60), 0});
    log.failAtRead = 1;
    DayMapBytes map{};
    EXPECT_FALSE(ReadDayMap(kDay, kZone, 4, log.Pages(), map));
    EXPECT_EQ(log.outstanding, 0);

    FakeLog empty;
    EXPECT_FALSE(DayHasRecordings(kDay, kZone, empty.Pages()));
    empty.entries.push_back({At(kDay, 5, 0, 0), 1});
    EXPECT_TRUE(DayHasRecordings(kDay, kZone, empty.Pages()));
    EXPECT_FALSE(DayHasRecordings(kDay.addDays(1), kZone, empty.Pages()));
    empty.failAtRead = empty.reads;
    EXPECT_FALSE(DayHasRecordings(kDay, kZone, empty.Pages()));
    EXPECT_FALSE(DayHasRecordings(QDate(), kZone, empty.Pages()));
    EXPECT_EQ(empty.outstanding, 0);
}

} // namespace
