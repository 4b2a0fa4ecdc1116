#pragma once

#include "app/SharedState.h"

// How often a connection thread polls for frames: in playback by the cameras chosen on the time
// bar, otherwise every 10 ms.
int FrameTimerPeriodMs(ViewMode mode, int selectedCameras);

// Whether a video frame of a recorder's camera is worth converting in the current view: live
// views take cameras shown in a visible division, the setup view the previewed camera, playback
// everything, other views nothing.
bool AcceptVideoFrame(const SharedState& s, int recorderSlot, int camera);

// Counts a playback frame of `camera` and marks the chosen cameras that fell ten or more frames
// behind it; true when one did (all counters then start again from zero).
bool UpdateSearchPacing(SharedState& s, int camera, int cameraCount);
