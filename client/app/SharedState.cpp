#include "app/SharedState.h"

#include "settings/LocalSettings.h"

SharedState::SharedState() {
    ResetDivisions();
}

void SharedState::ResetDivisions() {
    for (LiveDivision& d : divisions) {
        d.assigned = 0;
        d.slot = -1;
        d.staleSeconds = -1;
    }
    for (int i = 0; i < kChannelSlots; ++i) {
        channels[i].slot = i;
        channels[i].active = 0;
        channels[i].division = -1;
    }
    for (int i = 0; i < kDivisionCount; ++i) {
        searchDivisions[i].enabled = 0;
        searchChannels[i].slot = i;
        searchChannels[i].active = 0;
        searchChannels[i].division = -1;
    }
}

int SharedState::ModelNumber() const {
    const RecorderEntry* active = activeRecorder.load();
    return 31000 + (active ? active->cameraCount : 0);
}

SharedState& Shared() {
    static SharedState state;
    return state;
}

void SharedState::ApplyLocalSettings(const LocalSettings& settings) {
    displayMode = settings.displayMode;
    osdName = settings.osdName;
    osdDate = settings.osdDate;
    osdResolution = settings.osdResolution;
    osdServerName = settings.osdServerName;
    audioChannel4 = settings.audioChannel4;
    audioChannel16 = settings.audioChannel16;
}
