/*
 * Keeps a bounded byte queue that gives up its oldest content on overflow, with one mutex around
 * every access to the bytes.
 */
#include "audio/AudioQueue.h"

#include <algorithm>

std::size_t AudioQueue::Push(const std::uint8_t* data, std::size_t length) {
    if (length > m_capacity) {
        // Only the newest part of an oversized write can stay.
        data += length - m_capacity;
        length = m_capacity;
    }
    std::lock_guard lock(m_lock);
    // With capacity 100, 80 bytes held and 50 arriving, the 30 oldest go. Bytes cut from an
    // oversized write are not in the returned count.
    const std::size_t over = m_bytes.size() + length > m_capacity ? m_bytes.size() + length - m_capacity : 0;
    m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(over));
    m_bytes.insert(m_bytes.end(), data, data + length);
    return over;
}

std::size_t AudioQueue::Take(std::uint8_t* out, std::size_t length) {
    std::lock_guard lock(m_lock);
    // Take never waits: an empty queue gives 0, and the rest of `out` stays untouched.
    const std::size_t n = std::min(length, m_bytes.size());
    std::copy_n(m_bytes.begin(), n, out);
    m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
}

std::size_t AudioQueue::Size() const {
    std::lock_guard lock(m_lock);
    return m_bytes.size();
}

void AudioQueue::Clear() {
    std::lock_guard lock(m_lock);
    m_bytes.clear();
}
