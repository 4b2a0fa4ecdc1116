#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <pulse/mainloop-api.h>

struct pa_context;
struct pa_threaded_mainloop;

// One connection to the sound server with its own thread (libpulse's threaded main loop). Nothing
// here ever makes the caller wait for the server: connecting runs on the link's thread and ends in
// `ready` or `failed`; work for the server is handed over with Post and run there. The callbacks
// run on the link's thread and must not call Stop.
//
// Shared state: m_jobs (Post from any thread, run by the link's thread) under m_jobsLock.
class PulseLink {
public:
    struct Callbacks {
        std::function<void(pa_context*)> ready;            // connected; the place to open streams
        std::function<void(const std::string&)> failed;    // no server, or it went away
        std::function<void()> stopped; // the link's thread has ended: free the streams here
    };

    explicit PulseLink(std::string clientName);
    ~PulseLink();
    PulseLink(const PulseLink&) = delete;
    PulseLink& operator=(const PulseLink&) = delete;

    // Starts connecting to the default server (PULSE_SERVER and friends as libpulse reads them).
    // False when not even the link's thread could start; `failed` then never runs.
    bool Start(Callbacks callbacks);
    // Runs `job` on the link's thread once the server is connected; dropped otherwise.
    void Post(std::function<void(pa_context*)> job);
    // Disconnects and ends the link's thread. Not from one of the link's callbacks.
    void Stop();

private:
    static void OnState(pa_context* context, void* self);
    static void OnWake(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self);
    void RunJobs();

    std::string m_name;
    Callbacks m_callbacks;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_io_event* m_wakeEvent = nullptr;
    int m_wake = -1; // eventfd: Post rings it, the link's thread runs the jobs
    std::atomic<bool> m_failed{false}; // set once by the link's thread (or Start)
    std::mutex m_jobsLock;
    std::vector<std::function<void(pa_context*)>> m_jobs;
};
