#pragma once

#include "app/SharedState.h"

#include <functional>
#include <optional>

// One PTZ command for one camera of one recorder, as the recorder library takes it.
struct PtzCommand {
    int recorderSlot = 0;
    int handle = -1;
    int camera = 0; // 0 to 15 on its recorder
    int command = 0;
    int value = 0;
    int value2 = 0;
    bool operator==(const PtzCommand&) const = default;
};

// What the PTZ group asks of the camera shown alone (`ptzCamera`): hold-to-move presses, preset
// store and recall, swing. Commands go out through the sender in the order asked; the sender hands
// them to the recorder's connection thread. Nothing goes out while no camera is the target.
//
// A move runs from a press until that press ends, however it ends (a release anywhere, the button
// hidden or disabled, the window losing the focus): the stop goes to the camera of the press even
// when the target has changed or gone meanwhile, so no camera is left turning.
//
// User-interface thread only.
class PtzControl {
public:
    using Sender = std::function<void(const PtzCommand&)>;

    PtzControl(const SharedState& state, Sender send);

    // The speed slider's range; the speed sent is the position less one.
    static constexpr int kSliderMin = 1;
    static constexpr int kSliderMax = 10;
    static constexpr int kPresets = 256;

    // A hold-to-move button pressed with its command (0 to 8); false when nothing was sent.
    bool Press(int command, int sliderPosition);
    // The press ends: stop, once, to the camera of the press. Nothing when no press runs.
    void EndPress();
    bool IsMoving() const { return m_held.has_value(); }

    // Preset Set and Run, and swing Run: a stop, then the command; false with no target.
    bool SetPreset(int preset);
    bool RunPreset(int preset);
    bool Swing(int fromPreset, int toPreset);

private:
    std::optional<PtzCommand> Target() const;
    bool StopThen(int command, int value, int value2);

    const SharedState& m_state;
    Sender m_send;
    std::optional<PtzCommand> m_held; // the press that runs, with its camera
};
