/*
 * Converts UTC seconds into local calendar fields with their zone, and back. setTime() adds the
 * offset of zoneA_ and zoneB_ before splitting the seconds, so the zone must be set first;
 * toDTime() then packs the stored fields. toTime() goes the other way and uses only the zone
 * inside the record it is given.
 */
#include "qvXTime.h"

#include "ubo/protocol/CivilTime.h"

#include <cstring>

using namespace ubo::proto;

void qvXTime::setTime(int64_t utcSeconds) {
    const CivilTime c = secondsToCivil(utcSeconds + zoneOffsetSeconds(zoneA_, zoneB_));
    year_ = c.year;
    month_ = c.month;
    day_ = c.day;
    hour_ = c.hour;
    minute_ = c.minute;
    second_ = c.second;
}

void qvXTime::toDTime(_sDVR_DTIME* out) const {
    *out = makeDTime(year_, month_, day_, hour_, minute_, second_, zoneA_, zoneB_);
}

_sDVR_DTIME qvXTime::makeDTime(int year, int month, int day, int hour, int minute, int second, int32_t zoneA,
                               int32_t zoneB) {
    _sDVR_DTIME t{};
    t.year = static_cast<uint16_t>(year);
    t.month = static_cast<uint8_t>(month);
    t.day = static_cast<uint8_t>(day);
    t.hour = static_cast<uint8_t>(hour);
    t.minute = static_cast<uint8_t>(minute);
    t.second = static_cast<uint8_t>(second);
    t.zoneA = zoneA;
    t.zoneB = zoneB;
    return t;
}

// Returns -1 for a null or invalid record; out is optional and is then left all zero.
int64_t qvXTime::toTime(const _sDVR_DTIME* d, struct tm* out, int) {
    if (out)
        std::memset(out, 0, sizeof *out);
    if (!d)
        return -1;
    const CivilTime c{d->year, d->month, d->day, d->hour, d->minute, d->second};
    if (!isValidCivil(c) || !isValidZone(d->zoneA, d->zoneB))
        return -1;
    const int64_t days = daysFromCivil(c.year, c.month, c.day);
    if (out) {
        out->tm_sec = c.second;
        out->tm_min = c.minute;
        out->tm_hour = c.hour;
        out->tm_mday = c.day;
        out->tm_mon = c.month - 1;
        out->tm_year = c.year - 1900;
        out->tm_wday = weekday(days);
        // Days since 1 January of the same year, so 1 February gives 31.
        out->tm_yday = static_cast<int>(days - daysFromCivil(c.year, 1, 1));
        out->tm_isdst = d->zoneB != 0 ? 1 : 0;
    }
    // The return value is UTC, while the fields in out stay in the record's local time.
    return civilToSeconds(c) - zoneOffsetSeconds(d->zoneA, d->zoneB);
}
