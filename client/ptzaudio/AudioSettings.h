#pragma once

#include <cstdint>

class SharedState;

// What a connection thread reads when it starts a live stream: the camera whose sound the stream
// carries (by the recorder's size, from the local settings) and the audio page's volume and mute box.
struct AudioSettings {
    std::uint32_t camera = 0;
    std::uint32_t volume = 0;
    std::uint32_t muted = 0;
};

AudioSettings ReadAudioSettings(const SharedState& state, bool fourCameras);
