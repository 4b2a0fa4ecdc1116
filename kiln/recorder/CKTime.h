#pragma once
// A point in time as a day number and a second of that day, the way backup description files
// store their ranges. Seconds outside 0..86399 carry into the day, so the pair read back is
// always normalised.

#include <cstdint>

class CKTime {
public:
    static constexpr std::int64_t kSecondsPerDay = 86400;

    CKTime() = default;
    CKTime(std::int64_t day, std::int64_t secondOfDay);

    std::int64_t GetTotalDay() const { return day_; }
    std::int64_t GetCSecPDay() const { return second_; }

private:
    std::int64_t day_ = 0;
    std::int64_t second_ = 0;
};
