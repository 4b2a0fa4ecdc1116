#ifndef QVXTIME_H
#define QVXTIME_H
// A recorder's clock: UTC seconds shown as wall time under the recorder's zone pair.

#include "qvdvrsdk.h"

#include <cstdint>
#include <ctime>

enum eTimeMode { TIME_MODE_RECORDER = 0 };

class qvXTime {
public:
    void setTimezone(int32_t zoneA, int32_t zoneB) {
        zoneA_ = zoneA;
        zoneB_ = zoneB;
    }
    void setTime(int64_t utcSeconds);
    int getYear() const { return year_; }
    int getMonth() const { return month_; } // 1-12
    int getDay() const { return day_; }
    int getHour() const { return hour_; }
    int getMinute() const { return minute_; }
    int getSecond() const { return second_; }
    // The current value as a record under the zone pair.
    void toDTime(_sDVR_DTIME* out) const;
    // Breaks a recorder date-time down into tm (month 0-11, years since 1900, weekday, day of the
    // year, daylight flag from zone B) and returns its UTC seconds; -1 when the record is not a
    // valid date-time (tm is then zeroed).
    static int64_t toTime(const _sDVR_DTIME* dtime, struct tm* out, int mode = TIME_MODE_RECORDER);
    // A record of the wall time given, under the zone pair.
    static _sDVR_DTIME makeDTime(int year, int month, int day, int hour, int minute, int second,
                                 int32_t zoneA, int32_t zoneB);

private:
    int32_t zoneA_ = 0, zoneB_ = 0;
    int year_ = 1970, month_ = 1, day_ = 1, hour_ = 0, minute_ = 0, second_ = 0;
};

#endif // QVXTIME_H
