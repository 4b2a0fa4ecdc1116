#pragma once

#include <cstdint>

// The day map a connection thread builds from the recorder's log for the time search bar: one
// byte per camera (16 rows) and quarter hour (96 columns), 1 where the camera recorded.
namespace DayMap {

constexpr int kCameras = 16;
constexpr int kSlots = 96;
constexpr int kSize = kCameras * kSlots;
constexpr int kSecondsPerSlot = 900;

// The quarter hour of a log entry `seconds` after the day's start, or -1 outside the day.
int SlotOf(std::int64_t seconds);

// Marks the entry's camera (its number modulo the recorder's camera count) at the entry's quarter
// hour. False, with nothing marked, for an entry outside the day or a recorder without cameras.
bool MarkEntry(std::uint8_t* map, std::uint32_t cameraNumber, int cameraCount, std::int64_t seconds);

} // namespace DayMap
