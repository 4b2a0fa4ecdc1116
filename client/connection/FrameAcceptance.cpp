#include "connection/FrameAcceptance.h"

int FrameTimerPeriodMs(ViewMode mode, int selectedCameras) {
    if (mode != ViewMode::Search)
        return 10;
    switch (selectedCameras) {
    case 1:
        return 40;
    case 2:
    case 3:
        return 30;
    case 4:
        return 15;
    default:
        return 10;
    }
}

bool AcceptVideoFrame(const SharedState& s, int recorderSlot, int camera) {
    if (camera < 0 || camera >= 16 || recorderSlot < 0 || recorderSlot >= kMaxRecorders)
        return false;
    switch (s.Mode()) {
    case ViewMode::Live:
    case ViewMode::FullScreen: {
        const int division = s.channels[recorderSlot * 16 + camera].division.load();
        if (division < 0)
            return false;
        if (s.liveDivisionCount.load() == 1)
            return division == s.liveZoomedDivision.load();
        return division < s.liveDivisionCount.load();
    }
    case ViewMode::RemoteSetup:
        return camera == s.setupPreviewCamera.load();
    case ViewMode::Search:
        return true;
    case ViewMode::Idle:
    case ViewMode::LocalSetup:
        break;
    }
    return false;
}

bool UpdateSearchPacing(SharedState& s, int camera, int cameraCount) {
    if (camera < 0 || camera >= kDivisionCount)
        return false;
    const int count = ++s.searchFrameCounters[camera];
    s.searchBehind[camera] = 0;
    const std::uint32_t chosen = s.searchCameraMask.load();
    bool behind = false;
    for (int other = 0; other < std::min(cameraCount, kDivisionCount); ++other) {
        if (other == camera || !(chosen & (1u << other)) || !s.searchDivisions[other].enabled.load())
            continue;
        if (s.searchFrameCounters[other].load() <= count - 10) {
            s.searchBehind[other] = 1;
            behind = true;
        }
    }
    if (behind)
        for (auto& c : s.searchFrameCounters)
            c = 0;
    return behind;
}
