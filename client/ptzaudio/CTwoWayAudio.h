#pragma once

#include "audio/SoundCapture.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// Talking to the site of the active recorder: while sending, the default input is captured as
// 8 kHz mono mu-law and every block of 1000 bytes goes to the recorder with dvrSendAudio from this
// object's own thread, never from the user-interface thread. The input is open only while sending.
//
// Shared state: m_handle (user-interface thread writes, the thread reads; -1 when no recorder
// takes the sound); m_jobs and m_quit under m_lock (any thread posts, the thread runs them).
class CTwoWayAudio {
public:
    // At most this many blocks wait for the recorder; older ones go when it lags.
    static constexpr std::size_t kMaxPendingBlocks = 16;

    // `failed` runs on a sound thread when capturing cannot start or breaks.
    explicit CTwoWayAudio(std::function<void(const std::string&)> failed);
    ~CTwoWayAudio();

    // Starts the thread; false when it cannot be created.
    bool Start();
    // User-interface thread. Opens the input and sends to the recorder of `handle`.
    void StartSending(int handle);
    // User-interface thread. Stops sending and closes the input.
    void StopSending();
    // Ends the thread, waiting for it.
    void Stop();

    bool Capturing() const { return m_capturing.load(); }

private:
    void Post(std::function<void()> job, bool isBlock = false);
    void Run();
    void Send(const SoundCapture::Block& block);

    std::function<void(const std::string&)> m_failed;
    SoundCapture m_capture; // opened and closed on the thread
    std::atomic<int> m_handle{-1};
    std::atomic<bool> m_capturing{false};
    std::mutex m_lock;
    std::condition_variable m_wake;
    struct Job {
        std::function<void()> run;
        bool block;
    };
    std::deque<Job> m_jobs; // guarded by m_lock
    bool m_quit = false;    // guarded by m_lock
    std::thread m_thread;
};
