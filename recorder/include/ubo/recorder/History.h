#pragma once
// The recorder's recordings and log. History is made up once, deterministically, for the days
// before today and today itself: per camera, runs of recorded quarter hours with gaps between them
// (and one whole day without recordings), and the log entries those runs leave (kind 16 start,
// continue at every quarter-hour boundary inside a run, stop; motion, alarm and schedule entries by
// the run's cause; daily system and disk entries). Times are the recorder's wall-clock seconds
// (UTC seconds plus its zone offset). Nothing after `now` is visible.
//
// Thread use: built before the recorder serves; afterwards the runs and day logs are read-only and
// read by every session thread. Runtime events (logins) are added under `eventsMutex_`.

#include "ubo/protocol/Messages.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace ubo::recorder {

struct HistoryEntry {
    int64_t wall = 0;
    int camera = 0;
    uint16_t kind = 0, code = 0, subCode = 0;
    bool operator<(const HistoryEntry& o) const;
};

struct Run {
    int64_t start = 0; // first recorded second
    int64_t end = 0;   // last recorded second
    uint16_t cause = 8;
};

class History {
public:
    // Days firstDay .. lastDay (wall days since the epoch) get history.
    History(int cameras, int64_t firstDay, int64_t lastDay);

    bool recorded(int camera, int64_t wall, int64_t now) const;
    // The first recorded second of any camera of mask at or after t (forward) or at or before t
    // (backward), within [lo, hi]; false when there is none.
    bool nextRecorded(uint16_t mask, int64_t t, bool forward, int64_t lo, int64_t hi, int64_t now,
                      int64_t& out) const;
    // Entries with from <= time <= to whose kind is in kindMask, in time order, at most max.
    int query(int64_t from, int64_t to, uint32_t kindMask, int max, int64_t now, HistoryEntry* out) const;
    void addEvent(const HistoryEntry& e);

    const std::vector<Run>& runs(int camera) const { return runs_[camera]; }
    int64_t firstDay() const { return firstDay_; }
    int64_t lastDay() const { return lastDay_; }
    // The day left without recordings, or -1.
    int64_t emptyDay() const { return emptyDay_; }

private:
    int cameras_;
    int64_t firstDay_, lastDay_, emptyDay_;
    std::vector<std::vector<Run>> runs_;          // per camera, in time order
    std::vector<std::vector<HistoryEntry>> days_; // per day, sorted
    mutable std::mutex eventsMutex_;
    std::vector<HistoryEntry> events_; // sorted; guarded by eventsMutex_
};

} // namespace ubo::recorder
