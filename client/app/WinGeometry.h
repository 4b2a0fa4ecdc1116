#pragma once

#include <atomic>
#include <cstdint>

// Points and rectangles with the recorder-era conventions the division tables use: right and
// bottom are one past the last pixel for sizes, and a rectangle contains its edges, so a point on
// the border of two divisions lies in both and the lower index wins.
struct WinPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const WinPoint&) const = default;
};

struct WinRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    bool Contains(WinPoint p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
    bool operator==(const WinRect&) const = default;
};

// A rectangle shared between threads without a lock: each word is written whole, so a reader
// racing a layout change may see a mix of the old and new rectangle for one frame, never a torn
// word.
struct AtomicRect {
    std::atomic<std::int32_t> left{0};
    std::atomic<std::int32_t> top{0};
    std::atomic<std::int32_t> right{0};
    std::atomic<std::int32_t> bottom{0};

    WinRect Load() const { return {left.load(), top.load(), right.load(), bottom.load()}; }
    void Store(const WinRect& r) {
        left.store(r.left);
        top.store(r.top);
        right.store(r.right);
        bottom.store(r.bottom);
    }
};
