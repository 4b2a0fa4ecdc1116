#include "FrameQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using qvdvr::FrameQueue;

namespace {

// Publishes one frame whose sequence number identifies it.
void push(FrameQueue& q, uint32_t seq, uint8_t kind = DVR_FRAME_VIDEO) {
    int i = q.acquire();
    ASSERT_GE(i, 0);
    auto& s = q.slot(i);
    s.data.assign(16, static_cast<uint8_t>(seq));
    s.header = {};
    s.header.kind = kind;
    s.header.sequence = seq;
    s.header.length = 16;
    q.publish(i);
}

uint32_t takeSeq(FrameQueue& q) {
    _sDVR_FRAME_HEADER h{};
    uint8_t buf[16];
    EXPECT_EQ(q.take(buf, &h, 0), DVR_OK);
    EXPECT_EQ(buf[0], static_cast<uint8_t>(h.sequence));
    return h.sequence;
}

} // namespace

TEST(FrameQueue, FullQueueDropsTheOldestButNeverThePeekedFrame) {
    FrameQueue q(4);
    q.setActive(true);
    for (uint32_t s = 1; s <= 4; ++s)
        push(q, s);
    _sDVR_FRAME_HEADER h{};
    ASSERT_EQ(q.peek(&h, 0), DVR_OK);
    EXPECT_EQ(h.sequence, 1u);
    push(q, 5); // drops 2: 1 is pinned by the peek
    push(q, 6); // drops 3
    EXPECT_EQ(takeSeq(q), 1u);
    EXPECT_EQ(takeSeq(q), 4u);
    EXPECT_EQ(takeSeq(q), 5u);
    EXPECT_EQ(takeSeq(q), 6u);
    DvrStats st{};
    q.stats(st);
    EXPECT_EQ(st.framesDropped, 2u);
    EXPECT_EQ(st.framesDelivered, 4u);
}

TEST(FrameQueue, WaitOutcomes) {
    FrameQueue q(4);
    _sDVR_FRAME_HEADER h{};
    EXPECT_EQ(q.peek(&h, 1000), DVR_ERR_NO_STREAM); // nothing playing: no wait at all
    q.setActive(true);
    EXPECT_EQ(q.peek(&h, 10), DVR_ERR_NO_FRAME);
    push(q, 1);
    q.clear();
    EXPECT_EQ(q.peek(&h, 0), DVR_ERR_NO_STREAM);

    // A waiter is woken by clear() and by close(), however long its timeout.
    q.setActive(true);
    int rc = 0;
    std::thread t([&] { rc = q.peek(&h, 600000); });
    while (true) {
        q.clear();
        std::this_thread::yield();
        if (rc != 0)
            break;
        q.setActive(true);
    }
    t.join();
    EXPECT_EQ(rc, DVR_ERR_NO_STREAM);
    q.setActive(true);
    std::thread u([&] { rc = q.peek(&h, 600000); });
    q.close();
    u.join();
    EXPECT_EQ(rc, DVR_ERR_CLOSED);
}

TEST(FrameQueue, SlotsAreReusedWithoutGrowing) {
    FrameQueue q(2);
    q.setActive(true);
    push(q, 1);
    const uint8_t* first = q.slot(0).data.data();
    takeSeq(q);
    for (uint32_t s = 2; s < 50; ++s) {
        push(q, s);
        takeSeq(q);
    }
    EXPECT_TRUE(q.slot(0).data.data() == first || q.slot(1).data.size() == 16);
}

// A frame of the old stream that the receiver finishes after a new stream began must not be
// delivered as if it were the new stream's.
TEST(FrameQueue, FramesOfAnEarlierStreamAreDroppedEvenWhenPublishedLate) {
    FrameQueue q(4);
    q.accept(7);
    auto publish = [&](uint32_t stream, uint32_t seq) {
        int i = q.acquire();
        ASSERT_GE(i, 0);
        q.slot(i).data.assign(16, static_cast<uint8_t>(seq));
        q.slot(i).header = {};
        q.slot(i).header.kind = DVR_FRAME_VIDEO;
        q.slot(i).header.sequence = seq;
        q.slot(i).header.length = 16;
        q.slot(i).header.stream = stream;
        q.publish(i);
    };
    publish(7, 1);
    EXPECT_EQ(takeSeq(q), 1u);

    q.clear();     // a new stream is asked for
    publish(7, 2); // the receiver was still finishing a frame of stream 7
    q.accept(8);
    publish(7, 3); // still on its way from the recorder
    publish(8, 4);
    EXPECT_EQ(takeSeq(q), 4u);
    _sDVR_FRAME_HEADER h{};
    EXPECT_EQ(q.peek(&h, 0), DVR_ERR_NO_FRAME);
}

// A taker woken by the signal must find the frame that caused it; a frame the queue drops (of an
// earlier stream) must not wake anybody.
TEST(FrameQueue, TheSignalComesForEachPublishedFrameOnceItCanBeTaken) {
    struct Seen {
        FrameQueue* q;
        std::vector<uint32_t> peeked;
    } seen{nullptr, {}};
    FrameQueue q(4);
    seen.q = &q;
    q.setActive(true);
    const auto signal = [](void* context) {
        auto* s = static_cast<Seen*>(context);
        _sDVR_FRAME_HEADER h{};
        s->peeked.push_back(s->q->peek(&h, 0) == DVR_OK ? h.sequence : 0u);
    };
    q.setSignal(signal, &seen);
    push(q, 1);
    EXPECT_EQ(takeSeq(q), 1u);
    push(q, 2);
    push(q, 3);
    EXPECT_EQ(seen.peeked, (std::vector<uint32_t>{1, 2, 2}));

    q.setSignal(nullptr, nullptr);
    push(q, 4);
    EXPECT_EQ(seen.peeked.size(), 3u);

    q.setSignal(signal, &seen);
    q.clear();
    q.accept(9);
    push(q, 5); // of stream 0, not the accepted one: dropped
    EXPECT_EQ(seen.peeked.size(), 3u);
}

// The caller clears its signal before its object goes: a call already running must be over by then.
TEST(FrameQueue, ReplacingTheSignalWaitsForARunningCall) {
    struct Gate {
        std::atomic<bool> entered{false};
        std::atomic<bool> release{false};
        std::atomic<bool> finished{false};
    } gate;
    FrameQueue q(4);
    q.setActive(true);
    q.setSignal(
        [](void* context) {
            auto* g = static_cast<Gate*>(context);
            g->entered = true;
            while (!g->release.load())
                std::this_thread::yield();
            g->finished = true;
        },
        &gate);
    std::thread receiver([&] { push(q, 1); });
    while (!gate.entered.load())
        std::this_thread::yield();
    std::atomic<bool> finishedWhenCleared{false};
    std::thread clearer([&] {
        q.setSignal(nullptr, nullptr);
        finishedWhenCleared = gate.finished.load();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // lets the clearer reach the lock
    gate.release = true;
    clearer.join();
    receiver.join();
    EXPECT_TRUE(finishedWhenCleared.load());
}
