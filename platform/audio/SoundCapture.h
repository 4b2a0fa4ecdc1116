#pragma once

#include "audio/PulseLink.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct pa_stream;

// The default input as 8 kHz mono mu-law, handed out in whole blocks of kBlockBytes (125 ms).
// Open starts capturing and returns at once; Close ends it. The device is held only between the two.
class SoundCapture {
public:
    static constexpr std::size_t kBlockBytes = 1000;
    using Block = std::array<std::uint8_t, kBlockBytes>;

    struct Callbacks {
        std::function<void(const Block&)> block;        // the link's thread
        std::function<void(const std::string&)> failed; // the link's thread: no server, no input
    };

    SoundCapture();
    ~SoundCapture();

    bool Open(Callbacks callbacks);
    void Close();

private:
    static void OnRead(pa_stream* stream, std::size_t length, void* self);
    static void OnStreamState(pa_stream* stream, void* self);

    PulseLink m_link;
    Callbacks m_callbacks;
    pa_stream* m_stream = nullptr; // the link's thread (and Close once it has ended)
    Block m_block{};
    std::size_t m_filled = 0;
};
