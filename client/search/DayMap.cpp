#include "search/DayMap.h"

namespace DayMap {

int SlotOf(std::int64_t seconds) {
    // An entry a moment before midnight belongs to the day before; truncating the division would
    // put it in the first quarter hour.
    if (seconds < 0)
        return -1;
    const std::int64_t slot = seconds / kSecondsPerSlot;
    return slot < kSlots ? static_cast<int>(slot) : -1;
}

bool MarkEntry(std::uint8_t* map, std::uint32_t cameraNumber, int cameraCount, std::int64_t seconds) {
    const int slot = SlotOf(seconds);
    if (!map || slot < 0 || cameraCount <= 0 || cameraCount > kCameras)
        return false;
    const int camera = static_cast<int>(cameraNumber % static_cast<std::uint32_t>(cameraCount));
    map[camera * kSlots + slot] = 1;
    return true;
}

} // namespace DayMap
