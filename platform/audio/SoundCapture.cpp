/*
 * Records 8 kHz mono mu-law sound and hands it on in blocks of kBlockBytes. The link's ready
 * handler opens the stream; OnRead then packs fragments of varying size into m_block and calls
 * `block` whenever it is full, carrying a partly filled block over to the next read. This runs on
 * the link's thread, and Close ends that thread before the stopped handler frees the stream.
 */
#include "audio/SoundCapture.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>

#include <algorithm>
#include <cstring>

SoundCapture::SoundCapture() : m_link("Ubo Remote microphone") {}

SoundCapture::~SoundCapture() {
    Close();
}

bool SoundCapture::Open(Callbacks callbacks) {
    m_callbacks = std::move(callbacks);
    // Bytes left from an earlier recording must not begin the first block of this one.
    m_filled = 0;
    PulseLink::Callbacks link;
    link.ready = [this](pa_context* c) {
        const pa_sample_spec format{PA_SAMPLE_ULAW, 8000, 1};
        m_stream = pa_stream_new(c, "Talk to the site", &format, nullptr);
        if (!m_stream) {
            if (m_callbacks.failed)
                m_callbacks.failed(pa_strerror(pa_context_errno(c)));
            return;
        }
        pa_stream_set_read_callback(m_stream, &SoundCapture::OnRead, this);
        pa_stream_set_state_callback(m_stream, &SoundCapture::OnStreamState, this);
        pa_buffer_attr attr;
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.fragsize = kBlockBytes;
        // The value -1 leaves a field to the server's default; these three matter only for
        // playback. fragsize asks for deliveries of about one block.
        attr.tlength = attr.prebuf = attr.minreq = static_cast<std::uint32_t>(-1);
        // This catches a request that fails at once; a later refusal by the server arrives through
        // OnStreamState.
        if (pa_stream_connect_record(m_stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY) < 0 &&
            m_callbacks.failed)
            m_callbacks.failed(pa_strerror(pa_context_errno(c)));
    };
    link.failed = m_callbacks.failed;
    link.stopped = [this] {
        if (m_stream) {
            // The callbacks are removed first, so disconnecting cannot call back into this object.
            pa_stream_set_read_callback(m_stream, nullptr, nullptr);
            pa_stream_set_state_callback(m_stream, nullptr, nullptr);
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
            m_stream = nullptr;
        }
    };
    return m_link.Start(std::move(link));
}

void SoundCapture::Close() {
    m_link.Stop();
}

void SoundCapture::OnStreamState(pa_stream* stream, void* self) {
    auto* capture = static_cast<SoundCapture*>(self);
    if (pa_stream_get_state(stream) == PA_STREAM_FAILED && capture->m_callbacks.failed)
        capture->m_callbacks.failed(pa_strerror(pa_context_errno(pa_stream_get_context(stream))));
}

void SoundCapture::OnRead(pa_stream* stream, std::size_t, void* self) {
    auto* capture = static_cast<SoundCapture*>(self);
    const void* data = nullptr;
    std::size_t length = 0;
    // A length of 0 means the buffer is empty, and nothing may be dropped then; null data with a
    // length is a hole, which must be dropped like sound.
    while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &length) == 0 && length > 0) {
        // A hole in the recording reads as silence: 0xFF is mu-law's zero.
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        std::size_t at = 0;
        while (at < length) {
            // For a block size of 400 with 300 bytes filled, a fragment of 250 gives 100 bytes to
            // complete this block and 150 to begin the next.
            const std::size_t n = std::min(length - at, kBlockBytes - capture->m_filled);
            if (bytes)
                std::memcpy(capture->m_block.data() + capture->m_filled, bytes + at, n);
            else
                std::memset(capture->m_block.data() + capture->m_filled, 0xFF, n);
            capture->m_filled += n;
            at += n;
            if (capture->m_filled == kBlockBytes) {
                capture->m_filled = 0;
                if (capture->m_callbacks.block)
                    capture->m_callbacks.block(capture->m_block);
            }
        }
        // Peek returns the same fragment until it is dropped, and the drop makes `data` invalid,
        // so it comes after all bytes are copied.
        pa_stream_drop(stream);
    }
}
