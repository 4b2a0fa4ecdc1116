#include "audio/AudioQueue.h"

#include <gtest/gtest.h>
#include <numeric>
#include <vector>

namespace {

std::vector<std::uint8_t> Bytes(int from, int count) {
    std::vector<std::uint8_t> v(static_cast<std::size_t>(count));
    std::iota(v.begin(), v.end(), static_cast<std::uint8_t>(from));
    return v;
}

struct Case {
    const char* name;
    std::size_t capacity;
    std::vector<int> writes; // lengths, numbered on from 0
    std::size_t dropped;     // by the last write
    int firstKept;           // the oldest byte left
    std::size_t size;
};

class AudioQueueTest : public ::testing::TestWithParam<Case> {};

TEST_P(AudioQueueTest, KeepsTheNewestSoundWhenTheConsumerStalls) {
    const Case& c = GetParam();
    AudioQueue q(c.capacity);
    int next = 0;
    std::size_t dropped = 0;
    for (int n : c.writes) {
        const auto b = Bytes(next, n);
        dropped = q.Push(b.data(), b.size());
        next += n;
    }
    EXPECT_EQ(dropped, c.dropped);
    ASSERT_EQ(q.Size(), c.size);
    std::vector<std::uint8_t> out(c.size + 5);
    ASSERT_EQ(q.Take(out.data(), out.size()), c.size);
    for (std::size_t i = 0; i < c.size; ++i)
        ASSERT_EQ(out[i], static_cast<std::uint8_t>(c.firstKept + static_cast<int>(i))) << i;
    EXPECT_EQ(q.Size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioQueueTest,
    ::testing::Values(Case{"fits", 100, {40, 40}, 0, 0, 80}, Case{"exactly_full", 100, {60, 40}, 0, 0, 100},
                      Case{"drops_oldest", 100, {60, 60}, 20, 20, 100},
                      Case{"oversized_write_keeps_its_end", 100, {10, 150}, 10, 60, 100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioQueue, TakesInOrderAcrossWrites) {
    AudioQueue q(16);
    const auto a = Bytes(1, 6);
    q.Push(a.data(), a.size());
    std::uint8_t out[4];
    ASSERT_EQ(q.Take(out, 4), 4u);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[3], 4);
    ASSERT_EQ(q.Take(out, 4), 2u);
    EXPECT_EQ(out[0], 5);
}

} // namespace
