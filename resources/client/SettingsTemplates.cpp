#include "SettingsTemplates.h"

namespace {
using K = ControlKind;

// The lists' items ("1" to "4", "1" and "2") are filled by the page: templates carry no items.
constexpr ControlTemplate kGlobalSetupControls[] = {
    {-1, K::GroupBox, "OSD Display", 10, 10, 300, 36},
    {IDC_OSD_NAME, K::CheckBox, "Name", 22, 26, 60, 10},
    {IDC_OSD_DATE, K::CheckBox, "Date", 92, 26, 60, 10},
    {IDC_OSD_RESOLUTION, K::CheckBox, "Resolution", 162, 26, 60, 10},
    {IDC_OSD_SERVER_NAME, K::CheckBox, "Server Name", 232, 26, 70, 10},
    {-1, K::GroupBox, "Display Mode", 10, 54, 300, 36},
    {IDC_DISPLAY_DIRECTX, K::RadioButton, "DirectX", 22, 70, 60, 10},
    {IDC_DISPLAY_RGB, K::RadioButton, "RGB", 92, 70, 60, 10},
    {-1, K::GroupBox, "Display Mode", 10, 98, 300, 112},
    {-1, K::Label, "Live Audio Monitoring Channel (UBO 4 Channels)", 22, 114, 220, 9},
    {IDC_AUDIO_CHANNEL4, K::ComboBox, "", 246, 112, 52, 14, 0, 0,
     "Live Audio Monitoring Channel (UBO 4 Channels)"},
    {-1, K::Label, "Live Audio Monitoring Channel (UBO 16 Channels/8 Channels) ", 22, 134, 220, 9},
    {IDC_AUDIO_CHANNEL16, K::ComboBox, "", 246, 132, 52, 14, 0, 0,
     "Live Audio Monitoring Channel (UBO 16 Channels/8 Channels)"},
    {-1, K::Label, "Saving Directory", 22, 156, 100, 9},
    {IDC_SAVING_FOLDER, K::Edit, "", 22, 168, 250, 13, ControlFlag::Disabled, 0, "Saving Directory"},
    {IDC_SAVING_FOLDER_BROWSE, K::Button, "...", 276, 168, 22, 13, 0, 0, "Choose Saving Directory"},
    {IDC_SETTINGS_SAVE, K::Button, "Save", 196, 220, 55, 14, ControlFlag::DefaultButton},
    {IDC_SETTINGS_CANCEL, K::Button, "Cancel", 255, 220, 55, 14},
};
} // namespace

const DialogTemplate kGlobalSetupTemplate = {121, "", 320, 244, "MS Shell Dlg", 8, kGlobalSetupControls};
