/*
 * Runs a sound-server connection on libpulse's loop thread and feeds it jobs from other threads.
 * Start sets up the context and the wake-up event before the thread runs; Post queues a job and
 * rings the eventfd, whose handler empties the queue on the loop thread. Jobs posted before the
 * connection is ready wait until OnState reports it. Stop ends the thread first and then takes the
 * rest apart.
 */
#include "audio/PulseLink.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/thread-mainloop.h>
#include <sys/eventfd.h>
#include <unistd.h>

PulseLink::PulseLink(std::string clientName) : m_name(std::move(clientName)) {}

PulseLink::~PulseLink() {
    Stop();
}

bool PulseLink::Start(Callbacks callbacks) {
    // A link that still has a loop counts as started, even after a failed connection: new
    // callbacks are ignored until Stop has run.
    if (m_loop)
        return true;
    m_callbacks = std::move(callbacks);
    m_failed = false;
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_loop = pa_threaded_mainloop_new();
    if (m_wake < 0 || !m_loop) {
        Stop();
        return false;
    }
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
    m_context = pa_context_new(api, m_name.c_str());
    if (!m_context) {
        Stop();
        return false;
    }
    m_wakeEvent = api->io_new(api, m_wake, PA_IO_EVENT_INPUT, &PulseLink::OnWake, this);
    pa_context_set_state_callback(m_context, &PulseLink::OnState, this);
    // Never start a server of our own: without one the client goes on without sound.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        const std::string why = pa_strerror(pa_context_errno(m_context));
        // The loop thread was never started, so `failed` runs on the caller's thread here, before
        // Start returns.
        m_failed = true;
        if (m_callbacks.failed)
            m_callbacks.failed(why);
        return true;
    }
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        Stop();
        return false;
    }
    return true;
}

void PulseLink::Post(std::function<void(pa_context*)> job) {
    if (m_wake < 0 || m_failed.load())
        return;
    {
        std::lock_guard lock(m_jobsLock);
        m_jobs.push_back(std::move(job));
    }
    const std::uint64_t one = 1;
    if (::write(m_wake, &one, sizeof one) < 0) {
        // The counter is full only with billions of wake-ups pending: the jobs run with those.
    }
}

void PulseLink::Stop() {
    // This waits for the thread to end, so it must not run on that thread. Afterwards no callback
    // can run alongside the teardown below.
    if (m_loop)
        pa_threaded_mainloop_stop(m_loop);
    // Runs on the thread that called Stop, while the context still exists, so streams can be
    // disconnected before it is released.
    if (m_loop && m_callbacks.stopped)
        m_callbacks.stopped();
    m_callbacks = {};
    if (m_context) {
        // Without this, the disconnect would report the terminated state to OnState.
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    if (m_wakeEvent && m_loop) {
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
        // The event goes before the loop that owns it and before the descriptor it watches is
        // closed.
        api->io_free(m_wakeEvent);
        m_wakeEvent = nullptr;
    }
    if (m_loop) {
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
    }
    if (m_wake >= 0) {
        ::close(m_wake);
        m_wake = -1;
    }
    std::lock_guard lock(m_jobsLock);
    m_jobs.clear();
}

void PulseLink::OnState(pa_context* context, void* self) {
    auto* link = static_cast<PulseLink*>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        if (link->m_callbacks.ready)
            link->m_callbacks.ready(context);
        link->RunJobs();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // The exchange lets only the first failure through to the callback.
        if (!link->m_failed.exchange(true)) {
            if (link->m_callbacks.failed)
                link->m_callbacks.failed(pa_strerror(pa_context_errno(context)));
        }
        break;
    default:
        break;
    }
}

void PulseLink::OnWake(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self) {
    std::uint64_t count = 0;
    // One read resets the eventfd counter, so several posts may share a wake-up; RunJobs takes the
    // whole queue each time.
    if (::read(fd, &count, sizeof count) < 0) {
        // Nothing pending: another wake-up took it.
    }
    static_cast<PulseLink*>(self)->RunJobs();
}

void PulseLink::RunJobs() {
    if (!m_context || pa_context_get_state(m_context) != PA_CONTEXT_READY)
        return;
    std::vector<std::function<void(pa_context*)>> jobs;
    {
        std::lock_guard lock(m_jobsLock);
        // Swapping the queue out lets jobs run without the lock, so a job may itself call Post;
        // what it adds runs on a later wake-up.
        jobs.swap(m_jobs);
    }
    for (auto& job : jobs)
        job(m_context);
}
