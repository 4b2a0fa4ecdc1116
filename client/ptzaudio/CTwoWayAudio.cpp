#include "ptzaudio/CTwoWayAudio.h"

#include "qvdvrsdk.h"

#include <algorithm>

namespace {
// The loudness the recorder plays the sound at: as recorded.
constexpr int kSendLevel = 100;
} // namespace

CTwoWayAudio::CTwoWayAudio(std::function<void(const std::string&)> failed) : m_failed(std::move(failed)) {}

CTwoWayAudio::~CTwoWayAudio() {
    Stop();
}

bool CTwoWayAudio::Start() {
    if (m_thread.joinable())
        return true;
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CTwoWayAudio::StartSending(int handle) {
    m_handle = handle;
    Post([this] {
        SoundCapture::Callbacks callbacks;
        callbacks.block = [this](const SoundCapture::Block& block) {
            Post([this, block] { Send(block); }, true);
        };
        callbacks.failed = m_failed;
        m_capturing = m_capture.Open(std::move(callbacks));
    });
}

void CTwoWayAudio::StopSending() {
    m_handle = -1;
    Post([this] {
        m_capture.Close();
        m_capturing = false;
    });
}

void CTwoWayAudio::Stop() {
    {
        std::lock_guard lock(m_lock);
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    m_capture.Close();
    m_capturing = false;
}

void CTwoWayAudio::Post(std::function<void()> job, bool isBlock) {
    {
        std::lock_guard lock(m_lock);
        if (m_quit)
            return;
        if (isBlock && std::count_if(m_jobs.begin(), m_jobs.end(), [](const Job& j) { return j.block; }) >=
                           static_cast<std::ptrdiff_t>(kMaxPendingBlocks)) {
            auto oldest = std::find_if(m_jobs.begin(), m_jobs.end(), [](const Job& j) { return j.block; });
            m_jobs.erase(oldest);
        }
        m_jobs.push_back({std::move(job), isBlock});
    }
    m_wake.notify_one();
}

void CTwoWayAudio::Run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [this] { return m_quit || !m_jobs.empty(); });
            if (m_quit)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job.run();
    }
}

void CTwoWayAudio::Send(const SoundCapture::Block& block) {
    // Blocks captured before a stop may still come: they go nowhere.
    const int handle = m_handle.load();
    if (handle < 0)
        return;
    dvrSendAudio(handle, block.data(), static_cast<int>(block.size()), kSendLevel);
}
