#pragma once

#include "connection/SearchPlayRequest.h"

#include <QDateTime>
#include <QString>
#include <cstdint>

// The speed slider runs from position 1 to 7; each step doubles the speed (1X ... 64X).
constexpr int kSpeedPositionMin = 1;
constexpr int kSpeedPositionMax = 7;

// The playback speed of a slider position; positions outside the slider's range are held to it.
int SpeedForPosition(int position);

// The slider's value label: "%dX" with the speed.
QString SpeedLabel(int position);

enum PlayDirection : std::int32_t {
    kPlayReverse = 0,
    kPlayForward = 1,
    kPlayPaused = -1,
};

// The search play request for a chosen moment of a search day. Forward plays from the moment to
// the day's last second, reverse from the day's first second up to the moment; both ends carry
// the recorder's time zone pair.
SearchPlayRequest BuildSearchPlayRequest(const QDateTime& chosen, int direction, int sliderPosition,
                                         const std::int32_t zone[2], std::uint32_t cameraMask);

// A recorder date-time as a local wall-clock value, and back. Fields out of range give an invalid
// QDateTime.
QDateTime FromDvrTime(const _sDVR_DTIME& t);
_sDVR_DTIME ToDvrTime(const QDateTime& t, const std::int32_t zone[2]);

// Whether a playing frame's minute of the day moves the picker: only onwards in the play
// direction, so frames arriving out of order never pull it back. `lastMinute` -1 takes any.
bool TakesFrameMinute(int direction, int lastMinute, int frameMinute);
