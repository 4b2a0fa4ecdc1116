#include "display/StaleWatch.h"

#include <algorithm>

namespace {
bool InDivisions(int d) {
    return d >= 0 && d < kDivisionCount;
}
} // namespace

void StaleWatch::Drawn(int division, int slot, std::int64_t nowMs) {
    if (!InDivisions(division))
        return;
    Entry& e = m_entries[division];
    // Frames arrive by the hundred a second: the shared field is written only when a mark goes.
    if (e.markedSeconds >= 0)
        m_state.divisions[division].staleSeconds = -1;
    e = Entry{nowMs, slot, -1};
}

void StaleWatch::Clear(int division) {
    Entry& e = m_entries[division];
    if (e.markedSeconds >= 0)
        m_state.divisions[division].staleSeconds = -1;
    e = Entry{};
}

void StaleWatch::Forget(int division) {
    if (InDivisions(division))
        Clear(division);
}

void StaleWatch::ForgetAll() {
    for (int d = 0; d < kDivisionCount; ++d)
        Clear(d);
}

bool StaleWatch::Counts(int division, int slot) const {
    const ViewMode mode = m_state.Mode();
    if (mode != ViewMode::Live && mode != ViewMode::FullScreen)
        return false;
    if (!InDivisions(division) || slot < 0 || slot >= kChannelSlots)
        return false;
    const int count = m_state.liveDivisionCount.load();
    if (count == 1 ? division != m_state.liveZoomedDivision.load() : division >= count)
        return false;
    const LiveDivision& d = m_state.divisions[division];
    return d.assigned.load() && d.slot.load() == slot && m_state.channels[slot].active.load() &&
           !m_state.cameraInfo.IsCovert(slot / 16, slot % 16);
}

std::vector<StaleWatch::Mark> StaleWatch::Due(std::int64_t nowMs) {
    std::vector<Mark> marks;
    for (int d = 0; d < kDivisionCount; ++d) {
        Entry& e = m_entries[d];
        if (e.drawnMs < 0)
            continue;
        if (!Counts(d, e.slot)) {
            Clear(d);
            continue;
        }
        const std::int64_t age = nowMs - e.drawnMs;
        if (age < kStaleMs)
            continue;
        const int seconds = static_cast<int>(std::min<std::int64_t>(age / 1000, INT32_MAX));
        if (seconds == e.markedSeconds)
            continue;
        e.markedSeconds = seconds;
        m_state.divisions[d].staleSeconds = seconds;
        marks.push_back({d, seconds});
    }
    return marks;
}

std::int64_t StaleWatch::NextDueMs(std::int64_t nowMs) const {
    std::int64_t next = -1;
    for (const Entry& e : m_entries) {
        if (e.drawnMs < 0)
            continue;
        // Unmarked: when it turns stale; marked: when its age reaches the next whole second.
        const std::int64_t due = e.markedSeconds < 0 ? e.drawnMs + kStaleMs
                                                     : e.drawnMs + (std::int64_t(e.markedSeconds) + 1) * 1000;
        const std::int64_t wait = std::max<std::int64_t>(due - nowMs, 0);
        next = next < 0 ? wait : std::min(next, wait);
    }
    return next;
}
