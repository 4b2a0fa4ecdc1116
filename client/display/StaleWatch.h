#pragma once

#include "app/SharedState.h"

#include <array>
#include <cstdint>
#include <vector>

// The age of the live pictures: which live division shows a picture that has had no successor for
// kStaleMs, so that the display marks it (a frozen picture must never pass for a live one), and
// when to look again. Only live pictures count: in Live and FullScreen, a division of the visible
// layout still showing the camera that drew it, a camera whose picture is not the covert fill.
// Search pictures are recordings, still whenever playback pauses or stops, and never marked.
//
// Times are milliseconds of a monotonic clock. The display that owns the watch calls it under its
// composition lock; the watch publishes each division's marked age in the division's
// `staleSeconds` for screen readers.
class StaleWatch {
public:
    static constexpr std::int64_t kStaleMs = 3000;

    explicit StaleWatch(SharedState& state) : m_state(state) {}

    // A picture of channel `slot` was drawn into the live division: its age starts again and any
    // mark is gone with the old picture.
    void Drawn(int division, int slot, std::int64_t nowMs);
    // The division shows no picture any more (the no-video picture, black).
    void Forget(int division);
    void ForgetAll();

    struct Mark {
        int division;
        int seconds;
    };
    // The marks to draw now: the stale pictures whose age in whole seconds differs from the one
    // last marked. Divisions that no longer show a live picture of their camera are forgotten.
    std::vector<Mark> Due(std::int64_t nowMs);
    // Milliseconds from `nowMs` until Due has a mark to draw, 0 when it has one now, -1 while no
    // picture is watched.
    std::int64_t NextDueMs(std::int64_t nowMs) const;

    // Whether the division's picture may be marked: see the class comment.
    bool Counts(int division, int slot) const;

private:
    struct Entry {
        std::int64_t drawnMs = -1; // -1: no picture watched
        int slot = -1;
        int markedSeconds = -1; // the age the mark shows, -1 while unmarked
    };
    void Clear(int division);

    SharedState& m_state;
    std::array<Entry, kDivisionCount> m_entries{};
};
