#pragma once

#include "audio/PulseLink.h"

#include <cstdint>
#include <functional>
#include <string>

// The volume of the sound server's default output, followed as it changes: by us, by the desktop's
// mixer, by `pactl`. Volumes run from 0 to kMaximum (the output's own 100 %).
class SinkVolume {
public:
    static constexpr std::uint32_t kMaximum = 0x10000U;

    struct Callbacks {
        std::function<void(std::uint32_t volume)> changed; // the link's thread
        std::function<void(const std::string&)> failed;    // the link's thread
    };

    SinkVolume();
    ~SinkVolume();

    bool Open(Callbacks callbacks);
    // Sets every channel of the default output; returns at once.
    void Set(std::uint32_t volume);
    void Close();

private:
    void Query(struct pa_context* context);

    PulseLink m_link;
    Callbacks m_callbacks;
    // The link's thread: the default output as last read.
    std::string m_sink;
    std::uint8_t m_channels = 2;
};
