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

// Reads one page of the log (at most 100 entries from `from` to `to`); the page is the reader's
// until it is released. Returns the recorder library's result.
struct LogPages {
    std::function<int(const _sDVR_DTIME& from, const _sDVR_DTIME& to, _sDVR_LOG_BUFFER** page)> read;
    std::function<void(_sDVR_LOG_BUFFER* page)> release;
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

// The recorder library as the log reader of a connection.
LogPages RecorderLog(int handle);
