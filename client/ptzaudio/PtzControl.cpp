#include "ptzaudio/PtzControl.h"

#include <algorithm>

PtzControl::PtzControl(const SharedState& state, Sender send) : m_state(state), m_send(std::move(send)) {}

std::optional<PtzCommand> PtzControl::Target() const {
    const CameraNode* node = m_state.ptzCamera.load();
    if (!node)
        return std::nullopt;
    PtzCommand c;
    c.recorderSlot = node->recorderSlot;
    c.handle = node->handle;
    c.camera = node->slot - node->recorderSlot * 16;
    return c;
}

bool PtzControl::Press(int command, int sliderPosition) {
    // A press that finds an earlier one still running (its release was lost) stops that first.
    EndPress();
    std::optional<PtzCommand> c = Target();
    if (!c)
        return false;
    c->command = command;
    // Stop carries no speed.
    c->value = command == 0 ? 0 : std::clamp(sliderPosition, kSliderMin, kSliderMax) - 1;
    m_send(*c);
    m_held = *c;
    return true;
}

void PtzControl::EndPress() {
    if (!m_held)
        return;
    PtzCommand stop = *m_held;
    m_held.reset();
    stop.command = 0;
    stop.value = 0;
    stop.value2 = 0;
    m_send(stop);
}

bool PtzControl::StopThen(int command, int value, int value2) {
    std::optional<PtzCommand> c = Target();
    if (!c)
        return false;
    m_send(*c);
    c->command = command;
    c->value = std::clamp(value, 0, kPresets - 1);
    c->value2 = std::clamp(value2, 0, kPresets - 1);
    m_send(*c);
    return true;
}

bool PtzControl::SetPreset(int preset) {
    return StopThen(9, preset, 0);
}

bool PtzControl::RunPreset(int preset) {
    return StopThen(10, preset, 0);
}

bool PtzControl::Swing(int fromPreset, int toPreset) {
    return StopThen(11, fromPreset, toPreset);
}
