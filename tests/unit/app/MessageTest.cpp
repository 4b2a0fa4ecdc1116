#include "UnhandledMessageCheck.h"
#include "app/CMessageThread.h"
#include "app/MessagePosting.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// A heap block that counts how many of its kind are alive, so a test sees whether a message
// freed it.
struct Tracked {
    static inline std::atomic<int> alive{0};
    int value = 0;
    explicit Tracked(int v) : value(v) { ++alive; }
    Tracked(Tracked&& other) noexcept : value(other.value) { ++alive; }
    ~Tracked() { --alive; }
};

// A window-side receiver: a plain object on the test's (user-interface) thread with a map.
class Window : public QObject {
public:
    MessageMap map;
    bool event(QEvent* e) override { return map.Dispatch(e, *this) || QObject::event(e); }
};

// A worker that records what it received, in order.
class RecordingThread : public CMessageThread {
public:
    RecordingThread() : CMessageThread(QStringLiteral("recorder")) {
        Messages().On(WM_LIVE_PLAY, [this](AppMessage& m) {
            std::lock_guard lock(mutex);
            received.push_back(static_cast<int>(m.WParam()));
        });
        Messages().On(WM_LOAD_DAY_MAP, [this](AppMessage& m) {
            std::lock_guard lock(mutex);
            if (auto block = m.TakePayload<Tracked>())
                received.push_back(block->value);
        });
    }
    std::vector<int> Received() {
        std::lock_guard lock(mutex);
        return received;
    }
    std::mutex mutex;
    std::vector<int> received;
};

void Drain() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

template <class Pred> bool WaitFor(Pred pred) {
    for (int i = 0; i < 500 && !pred(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return pred();
}

TEST(MessageCatalogueTest, NumbersAreUniqueNamedAndInTheirRanges) {
    const unsigned ids[] = {
#define UBO_ID(name, value) value,
        UBO_MESSAGE_CATALOGUE(UBO_ID)
#undef UBO_ID
            WM_DVR_NOTIFY,
    };
    std::set<unsigned> seen;
    for (unsigned id : ids) {
        EXPECT_TRUE(seen.insert(id).second) << std::hex << id;
        EXPECT_FALSE(MessageName(id).empty());
        EXPECT_TRUE((id >= WM_USER_BASE + 500 && id <= WM_USER_BASE + 575) || id == WM_USER_BASE + 1000)
            << std::hex << id;
    }
    EXPECT_EQ(MessageName(WM_SERVER_CONNECT), "WM_SERVER_CONNECT");
    EXPECT_EQ(MessageName(0x7E8), "WM_DVR_NOTIFY");
    EXPECT_EQ(WM_FRAME_FETCHED, 0x63Fu);
    EXPECT_TRUE(MessageName(0x5F5).empty());
}

TEST(MessagePostingTest, WindowMessagesFromManyThreadsKeepEachSendersOrder) {
    Window window;
    std::vector<std::pair<int, int>> got; // (sender, sequence)
    window.map.On(WM_BACKUP_TEXT,
                  [&](AppMessage& m) { got.emplace_back(m.WParam(), static_cast<int>(m.LParam())); });

    constexpr int kSenders = 3, kEach = 200;
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s)
        senders.emplace_back([&, s] {
            for (int i = 0; i < kEach; ++i)
                PostToWindow(&window, WM_BACKUP_TEXT, s, i);
        });
    for (auto& t : senders)
        t.join();
    Drain();

    ASSERT_EQ(got.size(), static_cast<size_t>(kSenders * kEach));
    std::vector<int> next(kSenders, 0);
    for (auto [sender, seq] : got)
        EXPECT_EQ(seq, next[sender]++) << "sender " << sender;
}

TEST(MessagePostingTest, ThreadMessagesRunOnTheWorkerInPostingOrder) {
    RecordingThread worker;
    worker.start();
    for (int i = 0; i < 100; ++i)
        PostToThread(&worker, WM_LIVE_PLAY, i);
    ASSERT_TRUE(WaitFor([&] { return worker.Received().size() == 100; }));
    const auto received = worker.Received();
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(received[i], i);
    worker.Stop();
}

TEST(MessagePostingTest, HandlerTakesThePayload) {
    RecordingThread worker;
    worker.start();
    PostToThread(&worker, WM_LOAD_DAY_MAP, 0, 0, MakePayload<Tracked>(42));
    ASSERT_TRUE(WaitFor([&] { return !worker.Received().empty(); }));
    EXPECT_EQ(worker.Received().front(), 42);
    worker.Stop();
    EXPECT_EQ(Tracked::alive.load(), 0);
}

// Every way a message can miss its handler must still free its heap block.
TEST(MessagePostingTest, UnreceivedPayloadsAreFreed) {
    ASSERT_EQ(Tracked::alive.load(), 0);

    // No connection thread in the slot: dropped at once.
    PostToThread(nullptr, WM_LOAD_DAY_MAP, 0, 0, MakePayload<Tracked>(1));
    PostToWindow(nullptr, WM_DAY_MAP_READY, 0, 0, MakePayload<Tracked>(2));
    EXPECT_EQ(Tracked::alive.load(), 0);

    // A receiver without a handler for the number (reported; see the test below).
    {
        CapturedUnhandledMessages reports;
        Window window;
        PostToWindow(&window, WM_DAY_MAP_READY, 0, 0, MakePayload<Tracked>(3));
        Drain();
        EXPECT_EQ(Tracked::alive.load(), 0);
    }

    // A receiver destroyed with the message still queued.
    {
        auto window = std::make_unique<Window>();
        PostToWindow(window.get(), WM_DAY_MAP_READY, 0, 0, MakePayload<Tracked>(4));
        EXPECT_EQ(Tracked::alive.load(), 1);
        window.reset();
        EXPECT_EQ(Tracked::alive.load(), 0);
    }

    // A worker that ends (or never started) with messages queued: never delivered, so nobody
    // can say whether a handler was missing.
    {
        RecordingThread worker;
        PostToThread(&worker, WM_LOAD_DAY_MAP, 0, 0, MakePayload<Tracked>(5));
        PostToThread(&worker, WM_SNAPSHOT_TAKEN, 0, 0, MakePayload<Tracked>(6));
    }
    EXPECT_EQ(Tracked::alive.load(), 0);
}

// A sender and a receiver that disagree are reported with the message's name and the receiver's
// class, on the window side and on a worker thread alike; handled messages are not.
TEST(MessagePostingTest, AMessageWithoutAHandlerIsReportedWithItsNameAndReceiver) {
    CapturedUnhandledMessages reports;
    Window window;
    window.setObjectName(QStringLiteral("main"));
    window.map.On(WM_BACKUP_TEXT, [](AppMessage&) {});
    PostToWindow(&window, WM_BACKUP_TEXT);
    PostToWindow(&window, WM_SEARCH_ENTERED);
    RecordingThread worker;
    worker.start();
    PostToThread(&worker, WM_LIVE_PLAY, 1);
    PostToThread(&worker, WM_STREAM_STOP);
    PostToThread(&worker, 0x5F5);
    ASSERT_TRUE(WaitFor([&] { return reports.Reports().size() >= 2; }));
    worker.Stop();
    Drain();

    const QStringList got = reports.Reports();
    ASSERT_EQ(got.size(), 3) << got.join(u'\n').toStdString();
    EXPECT_TRUE(got.contains(QStringLiteral(
        "unhandled message WM_SEARCH_ENTERED (0x63b) posted to (anonymous namespace)::Window \"main\"")))
        << got.join(u'\n').toStdString();
    EXPECT_TRUE(got.contains(QStringLiteral("unhandled message WM_STREAM_STOP (0x632) posted to (anonymous "
                                            "namespace)::RecordingThread \"recorder\"")))
        << got.join(u'\n').toStdString();
    EXPECT_TRUE(got.contains(QStringLiteral("unhandled message (not in the catalogue) (0x5f5) posted to "
                                            "(anonymous namespace)::RecordingThread \"recorder\"")))
        << got.join(u'\n').toStdString();
}

TEST(MessagePostingTest, PayloadOfAnotherTypeIsNotTaken) {
    AppMessage message(WM_LOG_GOTO, 0, 0, MakePayload<Tracked>(7));
    EXPECT_FALSE(message.TakePayload<int>().has_value());
    EXPECT_TRUE(message.HasPayload());
    EXPECT_EQ(message.PeekPayload<Tracked>()->value, 7);
}

} // namespace
