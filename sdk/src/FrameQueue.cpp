/*
 * Moves slot indices between the free list, the queue and whoever is filling or copying a slot. A
 * producer calls acquire(), fills the slot and ends with publish() or discard(); a consumer waits,
 * may peek first, and then take() or takePicture() removes the index, copies with the lock
 * released and puts it back on the free list. An index is in one of these places at a time, which
 * is what lets the heavy work run outside mutex_. Changes of state wake the waiters, and wait()
 * decides from closed_, epoch_, queued_ and active_ what each returns.
 */
#include "FrameQueue.h"

#include "VideoDecoder.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
}

namespace qvdvr {

void PictureDeleter::operator()(AVFrame* f) const {
    av_frame_free(&f);
}

// Null when libavutil cannot allocate the frame, so the result needs a check before it is filled.
AVFrame* FrameSlot::freshPicture() {
    if (!picture)
        picture.reset(av_frame_alloc());
    else
        av_frame_unref(picture.get());
    return picture.get();
}

void FrameSlot::releasePicture() {
    if (picture)
        av_frame_unref(picture.get());
}

bool FrameSlot::holdsPicture() const {
    // Unreferencing leaves the AVFrame allocated with null data pointers, so testing picture alone
    // would count a released slot as full.
    return picture && picture->data[0] != nullptr;
}

FrameQueue::FrameQueue(int capacity) : slots_(static_cast<size_t>(capacity)) {
    // Pushed in descending order because acquire() takes from the back: with 24 slots, slot 0 goes
    // out first and slot 23 last.
    for (int i = capacity - 1; i >= 0; --i)
        free_.push_back(i);
}

int FrameQueue::acquire() {
    std::lock_guard lock(mutex_);
    if (!free_.empty()) {
        int i = free_.back();
        free_.pop_back();
        return i;
    }
    // Full: the oldest frame the caller has not pinned makes room.
    for (auto it = queued_.begin(); it != queued_.end(); ++it) {
        // With 4, 7, 2 queued and 4 pinned, 7 is dropped and 4 stays in front. If the pinned frame
        // is the only one queued, the result is -1.
        if (*it == pinned_)
            continue;
        int i = *it;
        queued_.erase(it);
        ++stats_.framesDropped;
        return i;
    }
    return -1;
}

void FrameQueue::publish(int i) {
    {
        std::lock_guard lock(mutex_);
        // Until the first accept() sets filter_, frames of every stream pass. A rejected slot goes
        // straight back to the free list, with no wake-up and no signal.
        if (filter_ && slots_[static_cast<size_t>(i)].header.stream != accepted_) {
            free_.push_back(i);
            return;
        }
        slots_[static_cast<size_t>(i)].arrival = std::chrono::steady_clock::now();
        queued_.push_back(i);
    }
    cv_.notify_all();
    // The callback runs on the publishing thread with signalMutex_ held, so it must not call
    // setSignal() itself: the mutex is not recursive.
    std::lock_guard lock(signalMutex_);
    if (signal_)
        signal_(signalContext_);
}

void FrameQueue::setSignal(void (*signal)(void*), void* context) {
    std::lock_guard lock(signalMutex_);
    signal_ = signal;
    signalContext_ = context;
}

void FrameQueue::discard(int i) {
    std::lock_guard lock(mutex_);
    free_.push_back(i);
}

void FrameQueue::setActive(bool active) {
    {
        std::lock_guard lock(mutex_);
        // Deactivating leaves queued frames in place. wait() looks at the queue before active_, so
        // they can still be taken, and DVR_ERR_NO_STREAM follows once it is empty.
        active_ = active;
    }
    cv_.notify_all();
}

void FrameQueue::accept(uint32_t stream) {
    {
        std::lock_guard lock(mutex_);
        filter_ = true;
        accepted_ = stream;
        active_ = true;
    }
    cv_.notify_all();
}

void FrameQueue::clear() {
    {
        std::lock_guard lock(mutex_);
        accepted_ = 0;
        // Slots being filled or copied at this moment are not in queued_ and stay untouched; their
        // holders bring them back through publish(), discard() or the end of a take.
        for (int i : queued_) {
            slots_[static_cast<size_t>(i)].releasePicture();
            free_.push_back(i);
        }
        queued_.clear();
        pinned_ = -1;
        active_ = false;
        ++epoch_;
    }
    cv_.notify_all();
}

void FrameQueue::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        ++epoch_;
    }
    cv_.notify_all();
}

int FrameQueue::wait(std::unique_lock<std::mutex>& lock, int timeoutMs) {
    // A clear() followed at once by accept() would look like an active stream again by the time a
    // waiter wakes. The changed epoch makes that waiter give up instead of returning a frame of
    // the new stream.
    const uint64_t epoch = epoch_;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    for (;;) {
        // Tested before the queue, so after close() even frames still queued are no longer
        // delivered.
        if (closed_)
            return DVR_ERR_CLOSED;
        if (epoch_ != epoch)
            return DVR_ERR_NO_STREAM;
        if (!queued_.empty())
            return DVR_OK;
        if (!active_)
            return DVR_ERR_NO_STREAM;
        if (timeoutMs <= 0)
            return DVR_ERR_NO_FRAME; // a poll: no trip through the kernel for a deadline already past
        // A timeout can coincide with a new frame, a close or a clear. In those cases the loop
        // runs once more, so that the result names what happened rather than the timeout.
        if (cv_.wait_until(lock, deadline) == std::cv_status::timeout && queued_.empty() && !closed_ &&
            epoch_ == epoch)
            return DVR_ERR_NO_FRAME;
    }
}

int FrameQueue::peek(_sDVR_FRAME_HEADER* header, int timeoutMs) {
    std::unique_lock lock(mutex_);
    int rc = wait(lock, timeoutMs);
    if (rc != DVR_OK)
        return rc;
    // The frame stays queued; the pin keeps acquire() from dropping it, so a following take() gets
    // the frame whose header was just returned.
    pinned_ = queued_.front();
    *header = slots_[static_cast<size_t>(pinned_)].header;
    return DVR_OK;
}

// Needs the lock and a non-empty queue, both of which hold right after wait() returned DVR_OK.
std::deque<int>::iterator FrameQueue::next() {
    if (pinned_ >= 0) {
        auto it = std::find(queued_.begin(), queued_.end(), pinned_);
        if (it != queued_.end())
            return it;
    }
    return queued_.begin();
}

// Any delivery clears the pin. The age runs from publish() to this point, so the copy that follows
// is not counted.
void FrameQueue::deliver(std::deque<int>::iterator it) {
    const FrameSlot& s = slots_[static_cast<size_t>(*it)];
    queued_.erase(it);
    pinned_ = -1;
    const uint64_t age = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - s.arrival)
            .count());
    ++stats_.framesDelivered;
    stats_.ageSumUs += age;
    stats_.ageMaxUs = std::max(stats_.ageMaxUs, age);
}

// The buffer must have room for header.length bytes, which a peek() beforehand tells the caller.
int FrameQueue::take(void* buffer, _sDVR_FRAME_HEADER* header, int timeoutMs) {
    std::unique_lock lock(mutex_);
    int rc = wait(lock, timeoutMs);
    if (rc != DVR_OK)
        return rc;
    const auto it = next();
    const int i = *it;
    deliver(it);
    FrameSlot& s = slots_[static_cast<size_t>(i)];
    lock.unlock(); // the slot is out of every list: copy without holding up the receiver
    *header = s.header;
    if (s.holdsPicture()) {
        int width = 0, height = 0;
        VideoDecoder::copyPicture(s.picture.get(), static_cast<uint8_t*>(buffer), s.header.length, width,
                                  height);
        s.releasePicture();
    } else {
        std::memcpy(buffer, s.data.data(), s.header.length);
    }
    // The index goes back only after the copy; any earlier and acquire() could hand the slot to
    // the receiver while it is still being read.
    lock.lock();
    free_.push_back(i);
    return DVR_OK;
}

int FrameQueue::takePicture(AVFrame* picture, _sDVR_FRAME_HEADER* header, int timeoutMs) {
    std::unique_lock lock(mutex_);
    int rc = wait(lock, timeoutMs);
    if (rc != DVR_OK)
        return rc;
    const auto it = next();
    const int i = *it;
    FrameSlot& s = slots_[static_cast<size_t>(i)];
    // Tested before deliver(), so the frame keeps its place and its pin, and take() can still
    // fetch it as bytes.
    if (!s.holdsPicture())
        return DVR_ERR_NOT_SUPPORTED;
    deliver(it);
    lock.unlock();
    *header = s.header;
    // av_frame_move_ref overwrites its target without releasing it, so the earlier picture has to
    // go first. The move also empties the slot's frame, leaving it ready for reuse.
    av_frame_unref(picture);
    av_frame_move_ref(picture, s.picture.get());
    lock.lock();
    free_.push_back(i);
    return DVR_OK;
}

void FrameQueue::stats(DvrStats& out) {
    std::lock_guard lock(mutex_);
    out = stats_;
}

} // namespace qvdvr
