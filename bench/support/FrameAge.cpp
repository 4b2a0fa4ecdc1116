#include "FrameAge.h"

#include "display/CDirectXDisplay.h"
#include "display/FramePacket.h"
#include "qvdvrsdk.h"

#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <unistd.h>

extern "C" int __real_dvrGetFrame(int handle, void* buffer, _sDVR_FRAME_HEADER* header, int format, int wait,
                                  int timeoutMs);
extern "C" int __real_dvrTakePicture(int handle, _sDVR_PICTURE* picture, _sDVR_FRAME_HEADER* header,
                                     int timeoutMs);

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Arrivals by handle, camera and sequence: a camera's entry is reused 128 frames later, long after
// its frame was drawn or lost. The key tells a stale entry from the frame asked about.
constexpr int kHandles = 8;
constexpr int kDepth = 128;
struct Arrival {
    std::atomic<std::uint64_t> key{0};
    std::atomic<std::int64_t> ns{0};
};
std::array<Arrival, kHandles * 16 * kDepth> g_arrivals;

std::uint64_t KeyOf(int handle, int camera, std::uint32_t stream, std::uint32_t sequence) {
    return ((std::uint64_t(handle) & 0xFFFF) << 48 | (std::uint64_t(camera) & 0xFF) << 40 |
            (std::uint64_t(stream) & 0xFF) << 32 | sequence) +
           1;
}

Arrival& SlotOf(int handle, int camera, std::uint32_t sequence) {
    return g_arrivals[((std::size_t(handle) % kHandles) * 16 + (std::size_t(camera) % 16)) * kDepth +
                      sequence % kDepth];
}

std::atomic<bool> g_installed{false};
std::atomic<bool> g_measuring{false};
std::atomic<std::int64_t> g_beginNs{0};
// Handles stay below 0x8000, so the top bit of a key is free to mark a frame drawn.
constexpr std::uint64_t kDrawn = std::uint64_t(1) << 63;
std::atomic<std::uint64_t> g_taken{0};
std::atomic<std::uint64_t> g_takenShown{0};
std::array<std::atomic<std::uint16_t>, kHandles> g_shown;

// Written by the display thread, read at the end of a window.
std::mutex g_lock;
FrameAgeWindow g_window;

void OnDrawn(const SharedFramePacket& packet) {
    const std::int64_t now = NowNs();
    if (!g_measuring.load(std::memory_order_relaxed) || packet.header.kind != DVR_FRAME_VIDEO)
        return;
    const _sDVR_FRAME_HEADER& h = packet.header;
    Arrival& a = SlotOf(packet.handle, h.camera, h.sequence);
    const std::uint64_t key = KeyOf(packet.handle, h.camera, h.stream, h.sequence);
    const std::int64_t arrived = a.ns.load(std::memory_order_acquire);
    // The first drawing marks the entry, so a packet drawn again is told apart.
    std::uint64_t expected = key;
    const bool first = a.key.compare_exchange_strong(expected, key | kDrawn);
    std::lock_guard lock(g_lock);
    if (first && arrived >= g_beginNs.load()) {
        g_window.agesMs.push_back(static_cast<double>(now - arrived) / 1e6);
        ++g_window.drawn;
    } else if (!first && expected == (key | kDrawn)) {
        ++g_window.drawnAgain;
    } else if (!first) {
        ++g_window.unknown;
    }
}

std::array<std::atomic<int>, 16> g_takers{};

// Per connection thread: the age sum of the handle it last took a frame of.
thread_local bool t_known = false;
thread_local int t_handle = -1;
thread_local std::uint64_t t_ageSum = 0;

} // namespace

void FrameAgeProbe::Install() {
    for (auto& s : g_shown)
        s = 0xFFFF;
    g_window.agesMs.reserve(1 << 20);
    CDirectXDisplay::SetDrawObserverForBenchmarks(&OnDrawn);
    g_installed = true;
}

void FrameAgeProbe::SetShown(int handle, std::uint16_t cameraMask) {
    g_shown[std::size_t(handle) % kHandles] = cameraMask;
}

void FrameAgeProbe::Begin() {
    {
        std::lock_guard lock(g_lock);
        g_window.agesMs.clear();
        g_window.drawn = g_window.drawnAgain = g_window.unknown = 0;
    }
    g_taken = 0;
    g_takenShown = 0;
    g_beginNs = NowNs();
    g_measuring = true;
}

FrameAgeWindow FrameAgeProbe::End() {
    g_measuring = false;
    std::lock_guard lock(g_lock);
    FrameAgeWindow w = g_window;
    w.taken = g_taken.load();
    w.takenShown = g_takenShown.load();
    return w;
}

std::vector<int> FrameAgeProbe::TakerThreads() {
    std::vector<int> tids;
    for (const auto& t : g_takers)
        if (const int tid = t.load())
            tids.push_back(tid);
    return tids;
}

} // namespace bench

using namespace bench;

namespace {

// Around one of the calls that take a frame: notes the frame's arrival from the growth of the
// handle's age sum.
template <typename Take> int ObserveTake(int handle, _sDVR_FRAME_HEADER* header, Take take) {
    if (!g_installed.load(std::memory_order_relaxed))
        return take();
    const std::int64_t before = NowNs();
    if (!t_known) {
        t_known = true;
        const int tid = static_cast<int>(gettid());
        for (auto& t : g_takers) {
            int none = 0;
            if (t.compare_exchange_strong(none, tid))
                break;
        }
    }
    if (t_handle != handle) {
        DvrStats s{};
        dvrGetStats(handle, &s);
        t_handle = handle;
        t_ageSum = s.ageSumUs;
    }
    const int rc = take();
    if (rc != DVR_OK)
        return rc;
    // Only this thread takes this handle's frames, so the sum grew by this frame's age alone.
    DvrStats s{};
    dvrGetStats(handle, &s);
    const std::uint64_t ageUs = s.ageSumUs - t_ageSum;
    t_ageSum = s.ageSumUs;
    if (header->kind != DVR_FRAME_VIDEO)
        return rc;
    if (g_measuring.load(std::memory_order_relaxed)) {
        ++g_taken;
        if (g_shown[std::size_t(handle) % kHandles].load() & (1u << (header->camera % 16)))
            ++g_takenShown;
    }
    Arrival& a = SlotOf(handle, header->camera, header->sequence);
    a.key.store(0, std::memory_order_relaxed);
    a.ns.store(before - static_cast<std::int64_t>(ageUs) * 1000, std::memory_order_release);
    a.key.store(KeyOf(handle, header->camera, header->stream, header->sequence), std::memory_order_release);
    return rc;
}

} // namespace

// Replace the client's calls of dvrGetFrame and dvrTakePicture (the link wraps them); the
// library's own functions are __real_*.
extern "C" int __wrap_dvrGetFrame(int handle, void* buffer, _sDVR_FRAME_HEADER* header, int format, int wait,
                                  int timeoutMs) {
    return ObserveTake(handle, header,
                       [&] { return __real_dvrGetFrame(handle, buffer, header, format, wait, timeoutMs); });
}

extern "C" int __wrap_dvrTakePicture(int handle, _sDVR_PICTURE* picture, _sDVR_FRAME_HEADER* header,
                                     int timeoutMs) {
    return ObserveTake(handle, header,
                       [&] { return __real_dvrTakePicture(handle, picture, header, timeoutMs); });
}
