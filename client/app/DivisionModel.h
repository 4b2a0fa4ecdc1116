#pragma once

#include "app/SharedState.h"

// The model of the video area's divisions on the shared state: geometry, hit tests, and the
// operations that put cameras into divisions and take them out. Plain functions, callable from
// the user-interface thread and from the display thread.

// How a point reaches the hit test.
enum class HitKind : int {
    RightClick = 1,
    LeftClick = 3,
    DoubleClick = 4,
    DragOver = 5,
};

// The rectangle of record `index` (0 to 15) of a grid of `count` divisions over `area`. Records
// beyond the count repeat (4) or fall below the area (9). With stretchLastRow, the bottom row of
// a 9-division grid reaches the area's bottom.
WinRect DivisionCell(int count, int index, const WinRect& area, bool stretchLastRow);

void LayoutDivisions(SharedState& s, int count, const WinRect& area);
void LayoutSearchDivisions(SharedState& s, int count, const WinRect& area);

// Screen point to the division index under it, or -1 (see the kinds above for what must hold).
int HitTestDivision(SharedState& s, WinPoint screen, HitKind kind);
int DropHitTest(const SharedState& s, WinPoint screen);

void PlaceCamera(SharedState& s, WinPoint screen, const CameraNode& node, ITreeMarker& marker);
// Places the camera into the division by its index, whatever coordinates the layout is in.
void PlaceCameraInDivision(SharedState& s, int division, const CameraNode& node, ITreeMarker& marker);
void PlaceRecorder(SharedState& s, WinPoint screen, const RecorderEntry& entry, ITreeMarker& marker);
void ClearDivision(SharedState& s, int division, ITreeMarker& marker);
void ClearSlot(SharedState& s, int slot, ITreeMarker& marker);
void SetAllActive(SharedState& s, bool active);

// --- The display side of the division messages -------------------------------------------------

// What a division-count change asks of whoever shows the video area.
struct DivisionCountChange {
    bool laidOut = false;         // the area was laid out anew: fill it black, repaint it all
    bool showPtzControls = false; // one live division in Live mode: the PTZ controls appear
};

// A division-count request (8 is taken as 9). Lays the live or search area out by the mode.
DivisionCountChange ApplyDivisionCount(SharedState& s, int count, const WinRect& liveArea,
                                       const WinRect& searchArea);

// A double click: the division count to switch to (zoom in to 1, or back), or 0 for nothing.
int ZoomCountForDoubleClick(SharedState& s, WinPoint screen);

// A left or right click: the division whose context menu opens (right click on an assigned
// division), else -1. A left click only selects.
int DivisionForClick(SharedState& s, HitKind kind, WinPoint screen);

// --- The main window side ------------------------------------------------------------------------

// Whether a division-count command acts in the current mode and count.
bool DivisionCommandActs(const SharedState& s, int count);

// Whether the main window takes a double click now; in Live mode taking it disarms the next one
// until a frame arrives.
bool TakeDoubleClick(SharedState& s);
