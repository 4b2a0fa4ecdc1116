#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

// Sound on its way to a slow consumer. It holds at most `capacity` bytes: when more come while
// the consumer stalls, the oldest go, so what plays stays close to now and the producer never
// waits. Any thread may push and take.
class AudioQueue {
public:
    explicit AudioQueue(std::size_t capacity) : m_capacity(capacity) {}

    // Appends the bytes; returns how many older bytes were dropped to make room.
    std::size_t Push(const std::uint8_t* data, std::size_t length);
    // Moves up to `length` of the oldest bytes into `out`; returns how many.
    std::size_t Take(std::uint8_t* out, std::size_t length);
    std::size_t Size() const;
    void Clear();

private:
    const std::size_t m_capacity;
    mutable std::mutex m_lock;
    std::deque<std::uint8_t> m_bytes; // guarded by m_lock
};
