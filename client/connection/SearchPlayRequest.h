#pragma once

#include "qvdvrsdk.h"

#include <cstddef>
#include <cstdint>

// What the main window asks the active recorder's connection thread to play. One instance, kept
// in the main window and unchanged until the next request; the connection thread reads it once
// on WM_SEARCH_PLAY.
struct SearchPlayRequest {
    _sDVR_DTIME from;
    _sDVR_DTIME to;
    std::int32_t speed; // 1, 2, 4 ... 64
    std::uint8_t flag;
    std::int32_t direction; // 1 forward, 0 backward
    std::int32_t cameraMask;
};
static_assert(sizeof(SearchPlayRequest) == 56);
static_assert(offsetof(SearchPlayRequest, speed) == 40);
static_assert(offsetof(SearchPlayRequest, direction) == 48);
