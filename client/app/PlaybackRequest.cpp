#include "app/PlaybackRequest.h"

#include <algorithm>

int SpeedForPosition(int position) {
    return 1 << (std::clamp(position, kSpeedPositionMin, kSpeedPositionMax) - 1);
}

QString SpeedLabel(int position) {
    return QStringLiteral("%1X").arg(SpeedForPosition(position));
}

_sDVR_DTIME ToDvrTime(const QDateTime& t, const std::int32_t zone[2]) {
    _sDVR_DTIME out{};
    const QDate d = t.date();
    const QTime tm = t.time();
    out.year = static_cast<std::uint16_t>(d.year());
    out.month = static_cast<std::uint8_t>(d.month());
    out.day = static_cast<std::uint8_t>(d.day());
    out.hour = static_cast<std::uint8_t>(tm.hour());
    out.minute = static_cast<std::uint8_t>(tm.minute());
    out.second = static_cast<std::uint8_t>(tm.second());
    out.zoneA = zone[0];
    out.zoneB = zone[1];
    return out;
}

QDateTime FromDvrTime(const _sDVR_DTIME& t) {
    const QDate d(t.year, t.month, t.day);
    const QTime tm(t.hour, t.minute, t.second);
    if (!d.isValid() || !tm.isValid())
        return {};
    return QDateTime(d, tm);
}

SearchPlayRequest BuildSearchPlayRequest(const QDateTime& chosen, int direction, int sliderPosition,
                                         const std::int32_t zone[2], std::uint32_t cameraMask) {
    SearchPlayRequest request{};
    const QDate day = chosen.date();
    const QDateTime dayStart(day, QTime(0, 0, 0));
    const QDateTime dayEnd(day, QTime(23, 59, 59));
    const bool forward = direction == kPlayForward;
    request.from = ToDvrTime(forward ? chosen : dayStart, zone);
    request.to = ToDvrTime(forward ? dayEnd : chosen, zone);
    request.speed = SpeedForPosition(sliderPosition);
    request.flag = 0;
    request.direction = forward ? kPlayForward : kPlayReverse;
    request.cameraMask = static_cast<std::int32_t>(cameraMask);
    return request;
}

bool TakesFrameMinute(int direction, int lastMinute, int frameMinute) {
    if (lastMinute < 0)
        return true;
    if (direction == kPlayForward)
        return frameMinute > lastMinute;
    if (direction == kPlayReverse)
        return frameMinute < lastMinute;
    return false;
}
