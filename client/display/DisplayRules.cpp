/*
 * Decides from the shared division and channel tables where a frame is drawn and which divisions
 * get the no-video picture. In the live views RouteFrame sets the channel's active flag and
 * FindEmptyDivisions reads it; in Search both go by the divisions' enabled flags, which
 * NoteSearchFrame keeps. In the live views both also compete for lastHitDivision, and whichever
 * takes it first outlines the selection.
 */
#include "display/DisplayRules.h"

namespace {
bool InDivisions(int d) {
    return d >= 0 && d < kDivisionCount;
}

bool IsLiveView(ViewMode m) {
    return m == ViewMode::Live || m == ViewMode::FullScreen;
}

int ActiveCameraCount(const SharedState& s) {
    const RecorderEntry* active = s.activeRecorder.load();
    // With no active recorder the count is 0, so NoteSearchFrame then switches no division off.
    return active ? std::clamp(active->cameraCount, 0, kDivisionCount) : 0;
}

FrameRoute RouteLive(SharedState& s, int slot) {
    FrameRoute route;
    ChannelRecord& channel = s.channels[slot];
    // Set before the checks below, so a channel whose frame is dropped for the layout still counts
    // as having a picture once its division is shown.
    channel.active = 1;
    const int d = channel.division.load();
    if (!InDivisions(d) || !s.divisions[d].assigned.load())
        return route;
    const int count = s.liveDivisionCount.load();
    // With one division only the zoomed one draws, whatever its index; otherwise those below the
    // count do: at a count of 4, divisions 0 to 3 draw and 4 is dropped.
    if (count == 1 ? d != s.liveZoomedDivision.load() : d >= count)
        return route;
    route.draw = true;
    route.division = d;
    route.channel = slot;
    route.rect = s.divisions[d].rect.Load();
    // The selection is framed by the next picture of its division, then forgotten.
    int selected = d;
    // Clears the selection only if it is still d, so another division selected meanwhile keeps its
    // request. A failed exchange overwrites `selected`, which is why d is not passed itself.
    route.outline = s.lastHitDivision.compare_exchange_strong(selected, -1);
    return route;
}

FrameRoute RouteSearch(SharedState& s, int camera) {
    FrameRoute route;
    if (s.playbackState.load() == PlaybackState::Stopped)
        return route;
    ChannelRecord& channel = s.searchChannels[camera];
    channel.active = 1;
    int d = -1;
    // A single search division is found by the camera's own number; with several, the channel
    // record names the division.
    if (s.searchDivisionCount.load() == 1) {
        if (camera == s.searchZoomedDivision.load() && s.searchDivisions[camera].enabled.load())
            d = camera;
    } else {
        const int own = channel.division.load();
        if (InDivisions(own) && s.searchDivisions[own].enabled.load() && own < s.searchDivisionCount.load())
            d = own;
    }
    if (d < 0)
        return route;
    route.draw = true;
    route.search = true;
    route.division = d;
    route.channel = camera;
    route.rect = s.searchDivisions[d].rect.Load();
    return route;
}
} // namespace

void NoteSearchFrame(SharedState& s, int camera) {
    if (!InDivisions(camera))
        return;
    const std::uint32_t selected = s.searchCameraMask.load();
    const int cameras = ActiveCameraCount(s);
    for (int c = 0; c < cameras; ++c) {
        // With four cameras and a mask of binary 0101, the divisions of cameras 1 and 3 are
        // switched off.
        if (!(selected & (1u << c))) {
            const int d = s.searchChannels[c].division.load();
            if (InDivisions(d))
                s.searchDivisions[d].enabled = 0;
        }
    }
    // Done after the loop, so the frame's own division ends up enabled even if the loop has just
    // switched it off.
    s.searchChannels[camera].active = 1;
    const int d = s.searchChannels[camera].division.load();
    if (InDivisions(d))
        s.searchDivisions[d].enabled = 1;
}

FrameRoute RouteFrame(SharedState& s, int recorderSlot, int camera) {
    if (recorderSlot < 0 || recorderSlot >= kMaxRecorders || !InDivisions(camera))
        return {};
    const ViewMode mode = s.Mode();
    if (IsLiveView(mode)) {
        FrameRoute route = RouteLive(s, recorderSlot * 16 + camera);
        route.covert = route.draw && s.cameraInfo.IsCovert(recorderSlot, camera);
        return route;
    }
    if (mode == ViewMode::Search)
        return RouteSearch(s, camera);
    return {};
}

EmptyDivisions FindEmptyDivisions(SharedState& s) {
    EmptyDivisions empty;
    const ViewMode mode = s.Mode();
    const auto add = [&](int d, const WinRect& rect, bool mayOutline) {
        if (mayOutline) {
            int selected = d;
            // The size before the push is the index this rectangle is about to get.
            if (s.lastHitDivision.compare_exchange_strong(selected, -1))
                empty.outlined = static_cast<int>(empty.noVideo.size());
        }
        empty.noVideo.push_back(rect);
        empty.divisions.push_back(d);
    };
    const auto showsPicture = [&](int d) {
        const LiveDivision& division = s.divisions[d];
        // Read once, so the slot that passes the range check is the one used as the index.
        const int slot = division.slot.load();
        return division.assigned.load() && slot >= 0 && slot < kChannelSlots &&
               s.channels[slot].active.load();
    };

    if (IsLiveView(mode)) {
        const int count = s.liveDivisionCount.load();
        if (count == 1) {
            const int zoomed = s.liveZoomedDivision.load();
            if (!InDivisions(zoomed) || showsPicture(zoomed))
                return empty;
            // One division fills the area: whatever was selected, this one is framed.
            const WinRect rect = s.divisions[zoomed].rect.Load();
            if (s.lastHitDivision.exchange(-1) != -1)
                empty.outlined = 0;
            empty.noVideo.push_back(rect);
            empty.divisions.push_back(zoomed);
            return empty;
        }
        for (int d = 0; d < std::min(count, kDivisionCount); ++d)
            if (!showsPicture(d))
                add(d, s.divisions[d].rect.Load(), true);
        return empty;
    }
    if (mode == ViewMode::Search) {
        const int count = s.searchDivisionCount.load();
        if (count == 1) {
            // Only read, not spent as in the live views: SnapshotAllowed goes by the same value.
            const int last = s.lastHitDivision.load();
            if (InDivisions(last) && !s.searchDivisions[last].enabled.load()) {
                empty.noVideo.push_back(s.searchDivisions[last].rect.Load());
                empty.divisions.push_back(last);
            }
            return empty;
        }
        for (int d = 0; d < std::min(count, kDivisionCount); ++d)
            if (!s.searchDivisions[d].enabled.load()) {
                empty.noVideo.push_back(s.searchDivisions[d].rect.Load());
                empty.divisions.push_back(d);
            }
    }
    return empty;
}

bool SnapshotAllowed(const SharedState& s) {
    const int hit = s.lastHitDivision.load();
    return s.searchDivisionCount.load() == 1 && InDivisions(hit) && s.searchDivisions[hit].enabled.load();
}
