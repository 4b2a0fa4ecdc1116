#include "ptzaudio/AudioSettings.h"

#include "app/SharedState.h"

AudioSettings ReadAudioSettings(const SharedState& state, bool fourCameras) {
    AudioSettings s;
    s.camera = static_cast<std::uint32_t>(fourCameras ? state.audioChannel4.load() : state.audioChannel16.load());
    s.volume = state.audioVolume.load();
    s.muted = state.audioMuted.load();
    return s;
}
