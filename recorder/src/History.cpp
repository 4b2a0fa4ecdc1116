#include "ubo/recorder/History.h"

#include <algorithm>
#include <tuple>

namespace ubo::recorder {

namespace {

uint64_t splitmix(uint64_t& s) {
    uint64_t z = (s += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

constexpr uint16_t kCauses[] = {8, 8, 4, 2, 1}; // schedule most often

void addRunEntries(const Run& r, int camera, std::vector<HistoryEntry>& out) {
    auto add = [&](int64_t t, uint16_t kind, uint16_t code, uint16_t sub) {
        out.push_back(HistoryEntry{t, camera, kind, code, sub});
    };
    add(r.start, 16, 1, r.cause);
    for (int64_t q = (r.start / 900 + 1) * 900; q <= r.end; q += 900)
        add(q, 16, 0x8000, r.cause);
    add(r.end, 16, 2, r.cause);
    switch (r.cause) {
    case 4:
        add(r.start, 8, 4, 0);
        add(r.end, 8, 8, 0);
        break;
    case 2:
        add(r.start, 4, 4, 0);
        add(r.start, 4, 1, 0);
        add(r.end, 4, 8, 0);
        add(r.end, 4, 2, 0);
        break;
    case 8:
        add(r.start, 32, 1, 0);
        add(r.end, 32, 2, 0);
        break;
    default:
        break;
    }
}

} // namespace

bool HistoryEntry::operator<(const HistoryEntry& o) const {
    return std::tie(wall, camera, kind, code, subCode) <
           std::tie(o.wall, o.camera, o.kind, o.code, o.subCode);
}

History::History(int cameras, int64_t firstDay, int64_t lastDay)
    : cameras_(cameras), firstDay_(firstDay), lastDay_(std::max(firstDay, lastDay)),
      emptyDay_(lastDay_ - firstDay_ >= 2 ? firstDay_ + 1 : -1), runs_(cameras),
      days_(static_cast<size_t>(lastDay_ - firstDay_ + 1)) {
    for (int64_t day = firstDay_; day <= lastDay_; ++day) {
        auto& log = days_[static_cast<size_t>(day - firstDay_)];
        const int64_t base = day * 86400;
        if (day != emptyDay_) {
            for (int c = 0; c < cameras_; ++c) {
                uint64_t seed = static_cast<uint64_t>(day) * 131 + static_cast<uint64_t>(c) * 7919 + 17;
                // Camera 1 records round the clock; the others alternate runs and gaps.
                int q = 0;
                bool on = c == 0 || splitmix(seed) % 3 != 0;
                while (q < 96) {
                    int len = c == 0 ? 96
                                     : (on ? 2 + static_cast<int>(splitmix(seed) % 18)
                                           : 1 + static_cast<int>(splitmix(seed) % 10));
                    int endQ = std::min(96, q + len);
                    if (on) {
                        Run r;
                        const int64_t lead = q == 0 ? 0 : static_cast<int64_t>(splitmix(seed) % 120);
                        const int64_t tail = endQ == 96 ? 0 : static_cast<int64_t>(splitmix(seed) % 120);
                        r.start = base + q * 900 + lead;
                        r.end = base + endQ * 900 - 1 - tail;
                        r.cause = c == 0 ? 8 : kCauses[splitmix(seed) % 5];
                        runs_[c].push_back(r);
                        addRunEntries(r, c, log);
                    }
                    q = endQ;
                    on = !on;
                }
            }
        }
        // System and disk entries of every day.
        if (day == firstDay_) {
            log.push_back({base + 1, 0, 2, 0x0004, 0});
            log.push_back({base + 5, 0, 1, 0x0010, 0});
        }
        const int cam = static_cast<int>(day % cameras_);
        log.push_back({base + 3 * 3600, cam, 1, 0x0800, 0});
        log.push_back({base + 3 * 3600 + 30, cam, 1, 0x0400, 0});
        log.push_back({base + 6 * 3600, 0, 2, 0x0020, 0});
        log.push_back({base + 6 * 3600 + 20, 0, 2, 0x0040, 0});
        log.push_back({base + 12 * 3600, 0, 1, 0x0200, 0x0004});
        // One of the rarer system and disk events each day, in turn, so a few days' history shows
        // every kind of entry a recorder writes.
        static constexpr struct {
            uint16_t kind, code, subCode;
        } kRare[] = {{1, 0x0004, 0},      {1, 0x0008, 0},      {1, 0x0020, 0},      {1, 0x0040, 0},
                     {1, 0x0080, 0},      {1, 0x0100, 0},      {1, 0x0200, 0x0008}, {1, 0x0200, 0x0010},
                     {1, 0x0200, 0x0020}, {1, 0x0200, 0x0040}, {1, 0x0200, 0x0080}, {1, 0x0200, 0x0200},
                     {2, 0x0001, 0},      {2, 0x0002, 0},      {2, 0x0008, 0},      {2, 0x0010, 0},
                     {2, 0x0080, 0}};
        constexpr int64_t kRareCount = static_cast<int64_t>(sizeof kRare / sizeof kRare[0]);
        for (int64_t i = 0; i < 3; ++i) {
            const auto& rare = kRare[static_cast<size_t>(((day - firstDay_) * 3 + i) % kRareCount)];
            log.push_back({base + 18 * 3600 + i * 60, 0, rare.kind, rare.code, rare.subCode});
        }
        std::sort(log.begin(), log.end());
    }
}

bool History::recorded(int camera, int64_t wall, int64_t now) const {
    if (camera < 0 || camera >= cameras_ || wall > now)
        return false;
    const auto& rs = runs_[camera];
    auto it =
        std::upper_bound(rs.begin(), rs.end(), wall, [](int64_t t, const Run& r) { return t < r.start; });
    if (it == rs.begin())
        return false;
    --it;
    return wall <= it->end;
}

bool History::nextRecorded(uint16_t mask, int64_t t, bool forward, int64_t lo, int64_t hi, int64_t now,
                           int64_t& out) const {
    hi = std::min(hi, now);
    bool found = false;
    for (int c = 0; c < cameras_; ++c) {
        if (!(mask & (1u << c)))
            continue;
        const auto& rs = runs_[c];
        if (forward) {
            // First run whose end is at or after t.
            auto it =
                std::lower_bound(rs.begin(), rs.end(), t, [](const Run& r, int64_t v) { return r.end < v; });
            if (it == rs.end())
                continue;
            int64_t cand = std::max(it->start, t);
            if (cand >= lo && cand <= hi && (!found || cand < out)) {
                out = cand;
                found = true;
            }
        } else {
            auto it = std::upper_bound(rs.begin(), rs.end(), t,
                                       [](int64_t v, const Run& r) { return v < r.start; });
            if (it == rs.begin())
                continue;
            --it;
            int64_t cand = std::min(std::min(it->end, t), hi);
            if (cand < it->start)
                continue;
            if (cand >= lo && cand <= hi && (!found || cand > out)) {
                out = cand;
                found = true;
            }
        }
    }
    return found;
}

int History::query(int64_t from, int64_t to, uint32_t kindMask, int max, int64_t now,
                   HistoryEntry* out) const {
    to = std::min(to, now);
    if (from > to || max <= 0)
        return 0;
    std::vector<HistoryEntry> got;
    got.reserve(static_cast<size_t>(max) * 2);
    const int64_t d0 = std::max(firstDay_, from >= 0 ? from / 86400 : -1);
    const int64_t d1 = std::min(lastDay_, to / 86400);
    for (int64_t d = d0; d <= d1 && static_cast<int>(got.size()) < max; ++d) {
        const auto& log = days_[static_cast<size_t>(d - firstDay_)];
        auto it = std::lower_bound(log.begin(), log.end(), HistoryEntry{from, -1, 0, 0, 0});
        for (; it != log.end() && it->wall <= to && static_cast<int>(got.size()) < max; ++it)
            if (it->kind & kindMask)
                got.push_back(*it);
    }
    {
        std::lock_guard lock(eventsMutex_);
        int taken = 0;
        auto it = std::lower_bound(events_.begin(), events_.end(), HistoryEntry{from, -1, 0, 0, 0});
        for (; it != events_.end() && it->wall <= to && taken < max; ++it)
            if (it->kind & kindMask) {
                got.push_back(*it);
                ++taken;
            }
    }
    std::sort(got.begin(), got.end());
    const int n = std::min(max, static_cast<int>(got.size()));
    std::copy(got.begin(), got.begin() + n, out);
    return n;
}

void History::addEvent(const HistoryEntry& e) {
    std::lock_guard lock(eventsMutex_);
    events_.insert(std::upper_bound(events_.begin(), events_.end(), e), e);
}

} // namespace ubo::recorder
