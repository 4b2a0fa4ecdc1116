#pragma once

#include "app/SharedState.h"

#include <vector>

// The display thread's decisions on the shared division state, as plain functions: where a frame
// goes, and which divisions a redraw paints. They read and write the division fields exactly as
// the display thread does, so tests drive them without a thread or a picture.

// Where one frame of (recorder slot, camera) is drawn, or that it is dropped.
struct FrameRoute {
    bool draw = false;
    WinRect rect;        // the division's rectangle (screen coordinates)
    int division = -1;   // live or search division index
    int channel = -1;    // live channel slot, or the camera in the search view
    bool search = false; // the search layout and its channel records
    bool covert = false;
    bool outline = false; // the selected division: frame it in white (the selection is then spent)
};

// A search frame while playback runs: the cameras not selected on the time bar leave their
// divisions, the frame's camera shows in its division.
void NoteSearchFrame(SharedState& s, int camera);

// Marks the frame's channel active and finds its division by the view: Live and FullScreen by the
// channel table (only the zoomed division when one fills the area), Search by the search tables
// while playback is not stopped; any other view drops the frame. The covert flag is the camera
// info's outside Search. The selected live division asks for its outline once.
FrameRoute RouteFrame(SharedState& s, int recorderSlot, int camera);

// What a redraw paints: the no-video picture into the divisions without a picture, one of them
// outlined as the selection (which is then spent).
struct EmptyDivisions {
    std::vector<WinRect> noVideo;
    std::vector<int> divisions; // the division of each rectangle (live or search, as the view)
    int outlined = -1;          // index into noVideo
};
EmptyDivisions FindEmptyDivisions(SharedState& s);

// The snapshot button's rule: one search division fills the area and the division last hit shows
// a picture.
bool SnapshotAllowed(const SharedState& s);
