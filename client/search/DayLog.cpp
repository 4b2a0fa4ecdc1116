#include "search/DayLog.h"

#include "app/PlaybackRequest.h"

namespace {
_sDVR_DTIME DayEdge(const QDate& day, const QTime& time, const std::int32_t zone[2]) {
    return ToDvrTime(QDateTime(day, time), zone);
}

// Calendar seconds of a recorder time, without the local clock's daylight-saving gaps: the
// recorder's wall clock is what the quarter hours count.
qint64 CalendarSeconds(const QDate& date, const QTime& time) {
    return date.toJulianDay() * 86400 + time.msecsSinceStartOfDay() / 1000;
}

bool SameMoment(const _sDVR_DTIME& a, const _sDVR_DTIME& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second;
}

// Releases the page however the reading ends.
struct PageHolder {
    const LogPages& log;
    _sDVR_LOG_BUFFER* page = nullptr;
    ~PageHolder() { Release(); }
    void Release() {
        if (page && log.release)
            log.release(page);
        page = nullptr;
    }
};
} // namespace

int QuarterHourOf(const _sDVR_DTIME& entry, const QDate& day) {
    const QDate date(entry.year, entry.month, entry.day);
    const QTime time(entry.hour, entry.minute, entry.second);
    if (!date.isValid() || !time.isValid())
        return -1;
    return DayMap::SlotOf(CalendarSeconds(date, time) - CalendarSeconds(day, QTime(0, 0)));
}

bool DayHasRecordings(const QDate& day, const std::int32_t zone[2], const LogPages& log) {
    if (!day.isValid())
        return false;
    PageHolder holder{log};
    const int result =
        log.read(DayEdge(day, QTime(0, 0), zone), DayEdge(day, QTime(23, 59, 59), zone), &holder.page);
    return result == DVR_OK && holder.page && holder.page->count > 0;
}

bool ReadDayMap(const QDate& day, const std::int32_t zone[2], int cameraCount, const LogPages& log,
                DayMapBytes& map) {
    map.fill(0);
    if (!day.isValid() || cameraCount <= 0)
        return false;
    LogRangeReader reader(DayEdge(day, QTime(0, 0), zone), DayEdge(day, QTime(23, 59, 59), zone));
    const auto mark = [&](const _sDVR_LOG_ENTRY& entry) {
        const _sDVR_DTIME& t = entry.time;
        const QDate date(t.year, t.month, t.day);
        const QTime time(t.hour, t.minute, t.second);
        if (date.isValid() && time.isValid())
            DayMap::MarkEntry(map.data(), static_cast<std::uint32_t>(entry.camera & 0xF), cameraCount,
                              CalendarSeconds(date, time) - CalendarSeconds(day, QTime(0, 0)));
    };
    for (;;) {
        switch (reader.ReadPage(log, mark)) {
        case LogRangeReader::Step::More:
            continue;
        case LogRangeReader::Step::Done:
            return true;
        case LogRangeReader::Step::Failed:
            return false;
        }
    }
}

LogRangeReader::Step LogRangeReader::ReadPage(const LogPages& log,
                                              const std::function<void(const _sDVR_LOG_ENTRY&)>& each) {
    PageHolder holder{log};
    if (log.read(m_from, m_to, &holder.page) != DVR_OK || !holder.page)
        return Step::Failed;
    const _sDVR_LOG_BUFFER& page = *holder.page;
    const int count = std::clamp(page.count, 0, DVR_MAX_LOG_ENTRIES);
    int skip = m_handedAtFrom;
    for (int i = 0; i < count; ++i) {
        if (skip > 0 && SameMoment(page.entries[i].time, m_from)) {
            --skip;
            continue;
        }
        skip = 0;
        each(page.entries[i]);
    }
    if (count < DVR_MAX_LOG_ENTRIES || SameMoment(page.entries[count - 1].time, m_from))
        return Step::Done;
    const _sDVR_DTIME last = page.entries[count - 1].time;
    int atLast = 0;
    for (int i = count; i-- > 0 && SameMoment(page.entries[i].time, last);)
        ++atLast;
    m_from = last;
    m_handedAtFrom = atLast;
    return Step::More;
}

LogPages RecorderLog(int handle, unsigned kindMask) {
    LogPages log;
    log.read = [handle, kindMask](const _sDVR_DTIME& from, const _sDVR_DTIME& to, _sDVR_LOG_BUFFER** page) {
        return dvrGetLog(handle, &from, &to, kindMask, 1, page, DVR_MAX_LOG_ENTRIES);
    };
    log.release = [](_sDVR_LOG_BUFFER* page) { dvrFreeMemory(page); };
    return log;
}
