#include "app/DivisionModel.h"

namespace {

void UnmarkSlot(SharedState& s, int slot, ITreeMarker& marker) {
    if (slot < 0 || slot >= kChannelSlots)
        return;
    if (const CameraNode* node = s.cameraNodes[slot].load(); node && node->treeItem)
        marker.MarkTreeItem(node->treeItem, false);
}

// A camera taken out of the video area is no longer the PTZ target: the buttons would steer a
// camera the operator no longer sees. Compared, never read through: on the display thread the node
// may be going away with its recorder.
void ForgetPtzTarget(SharedState& s, int slot) {
    if (CameraNode* node = s.cameraNodes[slot].load())
        s.ptzCamera.compare_exchange_strong(node, nullptr);
}

// Hit tests receive screen points; the RGB display keeps its rectangles in client coordinates
// (below the 20-pixel menu bar) except over the whole screen.
WinPoint ToDivisionCoordinates(const SharedState& s, WinPoint screen) {
    if (s.Display() == DisplayMode::Rgb && s.Mode() != ViewMode::FullScreen)
        return {screen.x - s.windowOrigin.left, screen.y - s.windowOrigin.top - 20};
    return screen;
}

bool IsLiveView(ViewMode m) {
    return m == ViewMode::Live || m == ViewMode::FullScreen;
}

int FirstLiveDivisionAt(const SharedState& s, WinPoint p) {
    for (int i = 0; i < kDivisionCount; ++i)
        if (s.divisions[i].rect.Load().Contains(p))
            return i;
    return -1;
}

// Empties the division a dropped camera is about to take, and takes the dropped slot out of any
// other division, then places it.
void PlaceSlot(SharedState& s, int division, int slot, ITreeMarker& marker) {
    LiveDivision& target = s.divisions[division];
    const int old = target.slot.load();
    if (target.assigned.load() && old >= 0 && old < kChannelSlots) {
        s.channels[old].active = 0;
        s.channels[old].division = -1;
        UnmarkSlot(s, old, marker);
    }
    ChannelRecord& channel = s.channels[slot];
    const int shownIn = channel.division.load();
    if (shownIn >= 0 && shownIn < kDivisionCount) {
        s.divisions[shownIn].assigned = 0;
        s.divisions[shownIn].slot = -1;
    }
    channel.active = 1;
    channel.division = division;
    target.assigned = 1;
    target.slot = slot;
    if (const CameraNode* node = s.cameraNodes[slot].load(); node && node->treeItem)
        marker.MarkTreeItem(node->treeItem, true);
}

int ActiveChannelCount(const SharedState& s) {
    const RecorderEntry* active = s.activeRecorder.load();
    if (!active)
        return 0;
    return std::min(active->cameraCount, kDivisionCount);
}

} // namespace

WinRect DivisionCell(int count, int index, const WinRect& area, bool stretchLastRow) {
    const int w = area.Width();
    const int h = area.Height();
    int column = 0, row = 0, cellW = w, cellH = h;
    switch (count) {
    case 1:
        break;
    case 4:
        column = (index % 4) % 2;
        row = (index % 4) / 2;
        cellW = w / 2;
        cellH = h / 2;
        break;
    case 16:
        column = index % 4;
        row = index / 4;
        cellW = w / 4;
        cellH = h / 4;
        break;
    default: // 9, and any other count
        column = index % 3;
        row = index / 3;
        cellW = w / 3;
        cellH = h / 3;
        break;
    }
    WinRect r;
    r.left = area.left + column * cellW;
    r.top = area.top + row * cellH;
    r.right = r.left + cellW;
    r.bottom = r.top + cellH;
    if (stretchLastRow && count == 9 && index >= 6 && index <= 8)
        r.bottom = area.bottom;
    return r;
}

void LayoutDivisions(SharedState& s, int count, const WinRect& area) {
    for (int i = 0; i < kDivisionCount; ++i)
        s.divisions[i].rect.Store(DivisionCell(count, i, area, true));
}

void LayoutSearchDivisions(SharedState& s, int count, const WinRect& area) {
    for (int i = 0; i < kDivisionCount; ++i)
        s.searchDivisions[i].rect.Store(DivisionCell(count, i, area, false));
}

int HitTestDivision(SharedState& s, WinPoint screen, HitKind kind) {
    const WinPoint p = ToDivisionCoordinates(s, screen);
    const ViewMode mode = s.Mode();
    if (mode == ViewMode::Search) {
        const int last = s.lastHitDivision.load();
        if (s.searchDivisionCount.load() == 1 && last >= 0 && last < kDivisionCount &&
            s.searchDivisions[last].rect.Load().Contains(p))
            return last;
        const int channels = ActiveChannelCount(s);
        for (int i = 0; i < channels; ++i) {
            if (s.searchDivisions[i].rect.Load().Contains(p) && s.searchDivisions[i].enabled.load()) {
                s.lastHitDivision = i;
                return i;
            }
        }
        return -1;
    }
    if (!IsLiveView(mode))
        return -1;

    if (s.liveDivisionCount.load() == 1) {
        const int zoomed = s.liveZoomedDivision.load();
        if (zoomed >= 0 && zoomed < kDivisionCount && s.divisions[zoomed].rect.Load().Contains(p)) {
            s.lastHitDivision = zoomed;
            return zoomed;
        }
        return -1;
    }
    const int hit = FirstLiveDivisionAt(s, p);
    if (hit < 0)
        return -1;
    if (kind == HitKind::DragOver) {
        s.lastHitDivision = hit;
        return hit;
    }
    if (!s.divisions[hit].assigned.load())
        return -1;
    s.lastHitDivision = hit;
    s.lastHitSlot = s.divisions[hit].slot.load();
    return hit;
}

int DropHitTest(const SharedState& s, WinPoint screen) {
    const WinPoint p = ToDivisionCoordinates(s, screen);
    if (s.liveDivisionCount.load() == 1) {
        const int zoomed = s.liveZoomedDivision.load();
        if (zoomed >= 0 && zoomed < kDivisionCount && s.divisions[zoomed].rect.Load().Contains(p))
            return zoomed;
        return -1;
    }
    return FirstLiveDivisionAt(s, p);
}

void PlaceCameraInDivision(SharedState& s, int division, const CameraNode& node, ITreeMarker& marker) {
    if (division < 0 || division >= kDivisionCount || node.slot < 0 || node.slot >= kChannelSlots)
        return;
    PlaceSlot(s, division, node.slot, marker);
}

void PlaceCamera(SharedState& s, WinPoint screen, const CameraNode& node, ITreeMarker& marker) {
    const int d = DropHitTest(s, screen);
    if (d < 0 || node.slot < 0 || node.slot >= kChannelSlots)
        return;
    PlaceSlot(s, d, node.slot, marker);
}

void PlaceRecorder(SharedState& s, WinPoint screen, const RecorderEntry& entry, ITreeMarker& marker) {
    const int d = DropHitTest(s, screen);
    if (d < 0 || entry.cameraCount <= 0)
        return;
    const int cameras = std::min(entry.cameraCount, kDivisionCount);
    const int base = (entry.slot % kMaxRecorders) * 16;
    for (int c = 0; c < cameras; ++c)
        PlaceSlot(s, (d + c) % kDivisionCount, base + c, marker);
}

void ClearDivision(SharedState& s, int division, ITreeMarker& marker) {
    if (division < 0 || division >= kDivisionCount)
        return;
    LiveDivision& d = s.divisions[division];
    const int slot = d.slot.load();
    if (slot < 0 || slot >= kChannelSlots)
        return;
    UnmarkSlot(s, slot, marker);
    ForgetPtzTarget(s, slot);
    s.channels[slot].active = 0;
    s.channels[slot].division = -1;
    d.assigned = 0;
    d.slot = -1;
}

void ClearSlot(SharedState& s, int slot, ITreeMarker& marker) {
    if (slot < 0 || slot >= kChannelSlots)
        return;
    UnmarkSlot(s, slot, marker);
    ForgetPtzTarget(s, slot);
    ChannelRecord& channel = s.channels[slot];
    channel.active = 0;
    const int shownIn = channel.division.load();
    if (shownIn >= 0 && shownIn < kDivisionCount) {
        // The division keeps its old slot number; nothing reads it while it is unassigned.
        s.divisions[shownIn].assigned = 0;
        channel.division = -1;
    }
}

void SetAllActive(SharedState& s, bool active) {
    const std::uint8_t flag = active ? 1 : 0;
    for (ChannelRecord& c : s.channels)
        c.active = flag;
    for (ChannelRecord& c : s.searchChannels)
        c.active = flag;
}

DivisionCountChange ApplyDivisionCount(SharedState& s, int count, const WinRect& liveArea,
                                       const WinRect& searchArea) {
    if (count == 8)
        count = 9;
    DivisionCountChange change;
    const ViewMode mode = s.Mode();
    if (IsLiveView(mode)) {
        const int old = s.liveDivisionCount.load();
        if (count != old) {
            s.liveCountBeforeZoom = old;
            s.liveDivisionCount = count;
            LayoutDivisions(s, count, liveArea);
            change.laidOut = true;
            change.showPtzControls = count == 1 && mode == ViewMode::Live;
        }
    } else if (mode == ViewMode::Search) {
        const int old = s.searchDivisionCount.load();
        if (count != old) {
            s.searchCountBeforeZoom = old;
            s.searchDivisionCount = count;
            LayoutSearchDivisions(s, count, searchArea);
            change.laidOut = true;
        }
    }
    return change;
}

int ZoomCountForDoubleClick(SharedState& s, WinPoint screen) {
    const int hit = HitTestDivision(s, screen, HitKind::DoubleClick);
    if (hit < 0)
        return 0;
    const ViewMode mode = s.Mode();
    if (IsLiveView(mode)) {
        const int count = s.liveDivisionCount.load();
        if (count == 1)
            return s.liveCountBeforeZoom.load();
        s.liveCountBeforeZoom = count;
        s.liveZoomedDivision = hit;
        const int slot = s.divisions[hit].slot.load();
        s.ptzCamera = (slot >= 0 && slot < kChannelSlots) ? s.cameraNodes[slot].load() : nullptr;
        return 1;
    }
    if (mode == ViewMode::Search) {
        const int count = s.searchDivisionCount.load();
        if (count == 1)
            return s.searchCountBeforeZoom.load();
        s.searchCountBeforeZoom = count;
        s.searchZoomedDivision = hit;
        return 1;
    }
    return 0;
}

int DivisionForClick(SharedState& s, HitKind kind, WinPoint screen) {
    const int hit = HitTestDivision(s, screen, kind);
    if (kind == HitKind::RightClick && hit >= 0 && s.divisions[hit].assigned.load())
        return hit;
    return -1;
}

bool DivisionCommandActs(const SharedState& s, int count) {
    if (count == 1 || count == 4)
        return true;
    if (s.Mode() != ViewMode::Live)
        return false;
    return !(count == 16 && s.liveDivisionCount.load() == 16);
}

bool TakeDoubleClick(SharedState& s) {
    if (s.recorderCount.load() == 0 || !s.doubleClickArmed.load())
        return false;
    if (s.Mode() == ViewMode::Live)
        s.doubleClickArmed = 0;
    return true;
}
