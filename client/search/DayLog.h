#pragma once

#include "qvdvrsdk.h"
#include "search/DayMap.h"

#include <QDate>
#include <array>
#include <cstdint>
#include <functional>

// What a recorder's log says about one day: whether it holds recordings (the calendar's month
// check) and which quarter hours of each camera were recorded (the time bar's day map). Plain
// logic over a log reader, so it runs on a connection thread with the recorder library and in
// tests with pages made up by hand.

// The day map as the window receives it (see DayMap.h for its layout).
using DayMapBytes = std::array<std::uint8_t, DayMap::kSize>;

// The log kind of recordings.
constexpr unsigned kRecordingLogKind = 16;
// Every kind a recorder writes: system, disk, alarm, motion, recording, schedule.
constexpr unsigned kAllLogKinds = 0x3F;

// Reads one page of the log (at most 100 entries from `from` to `to`); the page is the reader's
// until it is released. Returns the recorder library's result.
struct LogPages {
    std::function<int(const _sDVR_DTIME& from, const _sDVR_DTIME& to, _sDVR_LOG_BUFFER** page)> read;
    std::function<void(_sDVR_LOG_BUFFER* page)> release;
};

// A range of the log read page by page, each entry once. A full page may have more after it; the
// next page starts at its last entry's second, which the recorder answers from that second on, so
// the entries of that second already handed out are passed over. A full page that does not get
// past the second it started at ends the reading: a later page could only start there again.
class LogRangeReader {
public:
    enum class Step { More, Done, Failed };

    LogRangeReader(const _sDVR_DTIME& from, const _sDVR_DTIME& to) : m_from(from), m_to(to) {}

    // Reads the next page, hands each new entry to `each` in the recorder's order and releases the
    // page. Failed when the read failed: what was handed out so far is all there is.
    Step ReadPage(const LogPages& log, const std::function<void(const _sDVR_LOG_ENTRY&)>& each);

private:
    _sDVR_DTIME m_from;
    _sDVR_DTIME m_to;
    // Entries of m_from's second handed out already.
    int m_handedAtFrom = 0;
};

// The quarter hour of the day an entry falls in, 0 to 95; -1 for an entry of another day (before
// the day's start or after its end).
int QuarterHourOf(const _sDVR_DTIME& entry, const QDate& day);

// Whether the day holds recordings; a failed read counts as none.
bool DayHasRecordings(const QDate& day, const std::int32_t zone[2], const LogPages& log);

// The recorded quarter hours of the day, page by page while pages come back full. False when a
// read failed (the map is then incomplete and must not be shown).
bool ReadDayMap(const QDate& day, const std::int32_t zone[2], int cameraCount, const LogPages& log,
                DayMapBytes& map);

// The recorder library as the log reader of a connection, for the kinds in the mask.
LogPages RecorderLog(int handle, unsigned kindMask = kRecordingLogKind);
