#include "ubo/recorder/PtzHead.h"

#include <algorithm>
#include <cmath>

namespace ubo::recorder {

namespace {
double& axisOf(PtzPosition& p, int axis) {
    switch (axis) {
    case 0:
        return p.pan;
    case 1:
        return p.tilt;
    case 2:
        return p.zoom;
    default:
        return p.focus;
    }
}

double axisOf(const PtzPosition& p, int axis) {
    return axisOf(const_cast<PtzPosition&>(p), axis);
}

double lowOf(int axis) {
    return axis == 2 ? 0 : -(axis == 3 ? PtzHead::kFocusLimit : PtzHead::kPanTiltLimit);
}

double highOf(int axis) {
    return axis == 2 ? PtzHead::kZoomLimit : axis == 3 ? PtzHead::kFocusLimit : PtzHead::kPanTiltLimit;
}
} // namespace

PtzHead::PtzHead(Clock::time_point now) : last_(now) {}

bool PtzHead::command(int code, int value, int value2, Clock::time_point now) {
    if (code < 0 || code > 11 || value < 0 || value > 255 || value2 < 0 || value2 > 255)
        return false;
    if (code >= 1 && code <= 8 && value > 9)
        return false;
    std::lock_guard lock(mutex_);
    advance(now);
    if (code == 0) {
        motion_ = Motion::None;
        return true;
    }
    if (code <= 8) {
        // Odd codes go toward the low end of their axis (left, up is the exception: tilt up raises).
        const int axis = (code - 1) / 2;
        const bool towardHigh = (code % 2 == 0) != (axis == 1);
        motion_ = Motion::Move;
        axis_ = axis;
        rate_ = (towardHigh ? 1 : -1) * kUnitsPerSpeedStep * (value + 1);
        return true;
    }
    if (code == 9) {
        presets_[value] = pos_;
        return true;
    }
    if (code == 10) {
        if (presets_[value]) {
            motion_ = Motion::Travel;
            target_ = *presets_[value];
        }
        return true;
    }
    if (presets_[value] && presets_[value2]) {
        motion_ = Motion::Swing;
        swing_[0] = *presets_[value];
        swing_[1] = *presets_[value2];
        swingLeg_ = 0;
        restUntil_ = now;
    }
    return true;
}

PtzPosition PtzHead::position(Clock::time_point now) {
    std::lock_guard lock(mutex_);
    advance(now);
    return pos_;
}

bool PtzHead::travel(const PtzPosition& to, double rate, double seconds) {
    const double step = rate * seconds;
    bool there = true;
    for (int axis = 0; axis < 4; ++axis) {
        double& v = axisOf(pos_, axis);
        const double goal = axisOf(to, axis);
        v = std::abs(goal - v) <= step ? goal : v + std::copysign(step, goal - v);
        there = there && v == goal;
    }
    return there;
}

void PtzHead::advance(Clock::time_point now) {
    if (now <= last_)
        return;
    const double seconds = std::chrono::duration<double>(now - last_).count();
    const Clock::time_point from = last_;
    last_ = now;
    switch (motion_) {
    case Motion::None:
        return;
    case Motion::Move: {
        double& v = axisOf(pos_, axis_);
        v = std::clamp(v + rate_ * seconds, lowOf(axis_), highOf(axis_));
        return;
    }
    case Motion::Travel:
        if (travel(target_, kRecallRate, seconds))
            motion_ = Motion::None;
        return;
    case Motion::Swing: {
        // The time left after a rest goes into the next leg, so a long gap between looks still
        // finds the head where its clock says.
        Clock::time_point t = std::max(from, restUntil_);
        while (t < now) {
            const double left = std::chrono::duration<double>(now - t).count();
            const PtzPosition start = pos_;
            if (!travel(swing_[swingLeg_], kSwingRate, left))
                return;
            double used = 0;
            for (int axis = 0; axis < 4; ++axis)
                used = std::max(used, std::abs(axisOf(pos_, axis) - axisOf(start, axis)) / kSwingRate);
            t += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(used));
            restUntil_ = t + kSwingRest;
            swingLeg_ ^= 1;
            t = restUntil_;
        }
        return;
    }
    }
}

} // namespace ubo::recorder
