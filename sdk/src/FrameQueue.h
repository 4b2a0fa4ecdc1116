#pragma once
// The bounded queue of decoded frames of one connection. The receiver thread fills free slots and
// publishes them; the caller's threads peek and take them. When no slot is free the oldest queued
// frame is dropped (unless a peek pinned it), so latency never grows without bound. Slot buffers
// grow to the largest frame seen and are then reused: no allocation per frame in steady state.
// A video slot holds the decoder's own picture (a reference into its buffer pool) rather than a
// copy of it: the one copy a frame gets is the one into the caller's buffer.
//
// Every field is guarded by mutex_; a slot being filled (by the receiver) or read (by dvrGetFrame)
// is out of every list, so its buffer is used without the lock.

#include "qvdvrsdk.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

struct AVFrame;

namespace qvdvr {

struct PictureDeleter {
    void operator()(AVFrame* f) const;
};

struct FrameSlot {
    _sDVR_FRAME_HEADER header{};
    std::vector<uint8_t> data;                        // audio, and video handed in as bytes
    std::unique_ptr<AVFrame, PictureDeleter> picture; // decoded video; empty unless it holds one
    std::chrono::steady_clock::time_point arrival;

    // The picture to fill, made on first use; its earlier picture (if any) is released.
    AVFrame* freshPicture();
    // Gives the decoder's buffer back to its pool (audio slots and dropped frames keep none).
    void releasePicture();
    bool holdsPicture() const;
};

class FrameQueue {
public:
    explicit FrameQueue(int capacity = 24);

    // Receiver side.
    int acquire(); // a slot to fill; -1 when every slot is busy
    FrameSlot& slot(int i) { return slots_[static_cast<size_t>(i)]; }
    void publish(int i);
    void discard(int i); // an acquired slot that was not filled

    // Stream state: frames are waited for only while a stream is active.
    void setActive(bool active);
    // Activates the stream with this id: from now on only its frames are published, and after a
    // clear() none at all until the next accept(). A frame the receiver was still finishing when a
    // new stream began is dropped here, under the queue's lock, rather than delivered late.
    void accept(uint32_t stream);
    // Drops everything queued and wakes every waiter with DVR_ERR_NO_STREAM.
    void clear();
    // Wakes every waiter with DVR_ERR_CLOSED, now and from here on.
    void close();

    // Caller side: DVR_OK, DVR_ERR_NO_FRAME (timeout), DVR_ERR_NO_STREAM, DVR_ERR_CLOSED.
    int peek(_sDVR_FRAME_HEADER* header, int timeoutMs);
    int take(void* buffer, _sDVR_FRAME_HEADER* header, int timeoutMs);
    // Takes the same frame as take(), moving its decoded picture into `picture` (whose earlier
    // picture is released); DVR_ERR_NOT_SUPPORTED, frame left queued, when it holds none.
    int takePicture(AVFrame* picture, _sDVR_FRAME_HEADER* header, int timeoutMs);

    void stats(DvrStats& out);

    // The caller's frame signal (dvrSetFrameSignal). Replacing it waits for a running call of the
    // old one, so its context may go once this returns.
    void setSignal(void (*signal)(void*), void* context);

private:
    // Waits for a queued frame; returns DVR_OK with the lock held on one.
    int wait(std::unique_lock<std::mutex>& lock, int timeoutMs);
    // The slot take() would take next: the pinned one while it is queued, else the oldest.
    std::deque<int>::iterator next();
    // Out of the queue with it, counting its age.
    void deliver(std::deque<int>::iterator it);

    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<FrameSlot> slots_;
    std::vector<int> free_;
    std::deque<int> queued_;
    int pinned_ = -1; // slot described by the last peek
    bool active_ = false;
    bool closed_ = false;
    uint64_t epoch_ = 0;    // bumped by clear(): waiters from before give up
    bool filter_ = false;   // set by the first accept()
    uint32_t accepted_ = 0; // the stream whose frames are published (0: none, after a clear)
    DvrStats stats_{};

    // Called outside mutex_, so a signal that wakes a taker never finds the queue locked by its
    // own publisher; signalMutex_ keeps a call and a replacement apart.
    std::mutex signalMutex_;
    void (*signal_)(void*) = nullptr;
    void* signalContext_ = nullptr;
};

} // namespace qvdvr
