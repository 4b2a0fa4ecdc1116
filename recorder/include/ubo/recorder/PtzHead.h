#pragma once
// The pan/tilt/zoom head of one camera with a PTZ line: where it points, how it moves, its presets.
// Moves run by the clock until the next command, so a head moves while no session looks at it.
//
// Threads: sessions command it and read its position for their frames; the control channel reads
// it. Every member is guarded by `mutex_`.

#include <array>
#include <chrono>
#include <mutex>
#include <optional>

namespace ubo::recorder {

struct PtzPosition {
    double pan = 0;   // -1000 (left) to 1000 (right)
    double tilt = 0;  // -1000 (down) to 1000 (up)
    double zoom = 0;  // 0 (widest) to 1000
    double focus = 0; // -1000 to 1000; 0 is sharp, the blur grows with the distance from it
    bool operator==(const PtzPosition&) const = default;
};

class PtzHead {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr double kPanTiltLimit = 1000;
    static constexpr double kZoomLimit = 1000;
    static constexpr double kFocusLimit = 1000;
    static constexpr int kPresets = 256;
    // Units a second of a move at speed 0; speed s moves (s + 1) times as fast.
    static constexpr double kUnitsPerSpeedStep = 50;
    // A recalled preset is reached at this rate on every axis; a swing travels more slowly and
    // rests at each end so that the picture can be seen there.
    static constexpr double kRecallRate = 1500;
    static constexpr double kSwingRate = 400;
    static constexpr std::chrono::milliseconds kSwingRest{1000};

    explicit PtzHead(Clock::time_point now = Clock::now());

    // One command (the codes and values of the PTZ request). False when a value is out of range;
    // an unset preset is recalled or swung to as a real head would: not at all.
    bool command(int code, int value, int value2, Clock::time_point now = Clock::now());
    // Where the head points now.
    PtzPosition position(Clock::time_point now = Clock::now());

private:
    enum class Motion { None, Move, Travel, Swing };
    void advance(Clock::time_point now);
    // Moves toward `to` by at most rate x seconds on every axis; true once there.
    bool travel(const PtzPosition& to, double rate, double seconds);

    std::mutex mutex_;
    Clock::time_point last_;
    PtzPosition pos_;
    Motion motion_ = Motion::None;
    int axis_ = 0;    // Move: 0 pan, 1 tilt, 2 zoom, 3 focus
    double rate_ = 0; // Move: signed units a second
    PtzPosition target_;
    PtzPosition swing_[2];
    int swingLeg_ = 0;
    Clock::time_point restUntil_{};
    std::array<std::optional<PtzPosition>, kPresets> presets_;
};

} // namespace ubo::recorder
