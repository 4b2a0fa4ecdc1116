#include "ptzaudio/CWaveOut.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>

#include <algorithm>
#include <array>

CWaveOut::CWaveOut() : m_link("Ubo Remote") {}

CWaveOut::~CWaveOut() {
    Close();
}

bool CWaveOut::Open(Failed failed) {
    m_failed = std::move(failed);
    PulseLink::Callbacks link;
    link.ready = [this](pa_context* c) {
        const pa_sample_spec format{PA_SAMPLE_ULAW, 8000, 1};
        m_stream = pa_stream_new(c, "Live audio", &format, nullptr);
        if (!m_stream) {
            if (m_failed)
                m_failed(false, pa_strerror(pa_context_errno(c)));
            return;
        }
        pa_stream_set_write_callback(m_stream, &CWaveOut::OnWritable, this);
        pa_stream_set_state_callback(m_stream, &CWaveOut::OnStreamState, this);
        // Half a second in the server: enough to ride over a late frame, little enough that the
        // sound stays with the picture.
        pa_buffer_attr attr;
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.tlength = 4000;
        attr.prebuf = static_cast<std::uint32_t>(-1);
        attr.minreq = static_cast<std::uint32_t>(-1);
        attr.fragsize = static_cast<std::uint32_t>(-1);
        if (pa_stream_connect_playback(m_stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0 &&
            m_failed)
            m_failed(false, pa_strerror(pa_context_errno(c)));
    };
    link.failed = [this](const std::string& why) {
        if (m_failed)
            m_failed(true, why);
    };
    link.stopped = [this] {
        if (m_stream) {
            pa_stream_set_write_callback(m_stream, nullptr, nullptr);
            pa_stream_set_state_callback(m_stream, nullptr, nullptr);
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
            m_stream = nullptr;
        }
    };
    return m_link.Start(std::move(link));
}

void CWaveOut::Write(const std::uint8_t* data, std::size_t length) {
    if (!data || length == 0)
        return;
    m_queue.Push(data, length);
    m_link.Post([this](pa_context*) { Feed(); });
}

void CWaveOut::Close() {
    // The player's thread ends within one turn of its loop; nothing waits for queued sound.
    m_link.Stop();
    m_queue.Clear();
}

void CWaveOut::OnWritable(pa_stream*, std::size_t, void* self) {
    static_cast<CWaveOut*>(self)->Feed();
}

void CWaveOut::OnStreamState(pa_stream* stream, void* self) {
    auto* out = static_cast<CWaveOut*>(self);
    if (pa_stream_get_state(stream) == PA_STREAM_FAILED && out->m_failed)
        out->m_failed(false, pa_strerror(pa_context_errno(pa_stream_get_context(stream))));
}

void CWaveOut::Feed() {
    if (!m_stream || pa_stream_get_state(m_stream) != PA_STREAM_READY)
        return;
    std::array<std::uint8_t, kBlockBytes> chunk;
    for (;;) {
        const std::size_t room = pa_stream_writable_size(m_stream);
        if (room == 0 || room == static_cast<std::size_t>(-1))
            return;
        const std::size_t n = m_queue.Take(chunk.data(), std::min(room, chunk.size()));
        if (n == 0)
            return;
        if (pa_stream_write(m_stream, chunk.data(), n, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return;
    }
}
