#include "CKTime.h"

CKTime::CKTime(std::int64_t day, std::int64_t secondOfDay) {
    // Floor division, so a negative second borrows from the day before.
    std::int64_t carry = secondOfDay / kSecondsPerDay;
    std::int64_t rest = secondOfDay % kSecondsPerDay;
    if (rest < 0) {
        rest += kSecondsPerDay;
        --carry;
    }
    day_ = day + carry;
    second_ = rest;
}
