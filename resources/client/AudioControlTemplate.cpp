#include "ClientTemplates.h"

namespace {
using K = ControlKind;
constexpr ControlTemplate kControls[] = {
    {IDC_AUDIO_GROUP, K::GroupBox, "Audio", 7, 7, 91, 150},
    {IDC_AUDIO_VOLUME, K::TrackBar, "", 40, 22, 24, 100, ControlFlag::Vertical, 0, "Volume"},
    {IDC_AUDIO_MUTE, K::CheckBox, "Mute", 34, 132, 40, 10},
    {IDC_AUDIO_SEND, K::Button, "Send", 20, 170, 65, 16},
};
} // namespace

const DialogTemplate kAudioControlTemplate = {136, "", 105, 216, "MS Shell Dlg", 8, kControls};
