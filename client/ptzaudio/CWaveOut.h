#pragma once

#include "audio/AudioQueue.h"
#include "audio/PulseLink.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct pa_stream;

// The player of the active recorder's live sound: 8 kHz mono mu-law to the default output. Write
// never waits on the sound system: the sound waits in a queue of kBlocks x kBlockBytes (about 16 s)
// and, when the output stalls, the oldest of it is dropped.
class CWaveOut {
public:
    static constexpr std::size_t kBlockBytes = 8192;
    static constexpr std::size_t kBlocks = 16;

    CWaveOut();
    ~CWaveOut();

    // Starts connecting to the sound server; `failed` (the player's thread) says why there will be
    // no sound: no server at all (`noServer`), or no output to play on.
    using Failed = std::function<void(bool noServer, const std::string& why)>;
    bool Open(Failed failed);
    // Any thread. Without an output the sound is dropped.
    void Write(const std::uint8_t* data, std::size_t length);
    void Close();

    std::size_t Queued() const { return m_queue.Size(); }

private:
    static void OnWritable(pa_stream* stream, std::size_t length, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    void Feed();

    PulseLink m_link;
    AudioQueue m_queue{kBlocks * kBlockBytes};
    Failed m_failed;
    pa_stream* m_stream = nullptr; // the player's thread (and Close once it has ended)
};
