#include "LeftControlTemplate.h"

#include "ClientArtwork.h"

namespace {
using K = ControlKind;
constexpr std::uint32_t kHidden = ControlFlag::Hidden;

// As large as the main window's left panel area (170 x 624 pixels). With the PTZ group shown the
// tab control takes the top, the upper "Advanced Tools" button lies under it and the group under
// that; hidden, the tab control reaches down to the lower "Advanced Tools" button at the bottom.
// The picture buttons are named by their tooltips; the second swing list and the two Run buttons
// get names of their own, their captions being shared.
constexpr ControlTemplate kControls[] = {
    {IDC_LEFT_TABS_AREA, K::Frame, "", 0, 0, 113, 236, kHidden, 0, "Panel pages area"},
    {IDC_ADVANCED_TOOLS_UPPER, K::Button, "Advanced Tools", 0, 238, 113, 12},
    {IDC_PTZ_GROUP, K::GroupBox, "PTZ Controls", 0, 252, 113, 118},
    {IDC_PTZ_UP, K::OwnerDrawButton, "", 23, 263, 18, 15, 0, IDB_STRIP_PTZ_UP},
    {IDC_PTZ_LEFT, K::OwnerDrawButton, "", 4, 278, 18, 15, 0, IDB_STRIP_PTZ_LEFT},
    {IDC_PTZ_STOP, K::OwnerDrawButton, "", 23, 278, 18, 15, 0, IDB_STRIP_PTZ_STOP},
    {IDC_PTZ_RIGHT, K::OwnerDrawButton, "", 42, 278, 18, 15, 0, IDB_STRIP_PTZ_RIGHT},
    {IDC_PTZ_DOWN, K::OwnerDrawButton, "", 23, 293, 18, 15, 0, IDB_STRIP_PTZ_DOWN},
    {IDC_PTZ_ZOOM_CAPTION, K::Label, "Zoom", 68, 261, 40, 8},
    {IDC_PTZ_ZOOM_OUT, K::OwnerDrawButton, "", 68, 270, 18, 15, 0, IDB_STRIP_ZOOM_OUT},
    {IDC_PTZ_ZOOM_IN, K::OwnerDrawButton, "", 89, 270, 18, 15, 0, IDB_STRIP_ZOOM_IN},
    {IDC_PTZ_FOCUS_CAPTION, K::Label, "Focus", 68, 287, 40, 8},
    {IDC_PTZ_FOCUS_OUT, K::OwnerDrawButton, "", 68, 296, 18, 15, 0, IDB_STRIP_FOCUS_OUT},
    {IDC_PTZ_FOCUS_IN, K::OwnerDrawButton, "", 89, 296, 18, 15, 0, IDB_STRIP_FOCUS_IN},
    {IDC_PTZ_SPEED_CAPTION, K::Label, "P/T Speed", 5, 316, 36, 8},
    {IDC_PTZ_SPEED, K::TrackBar, "", 41, 314, 68, 12},
    {IDC_PTZ_PRESETS_CAPTION, K::Label, "Presets", 5, 333, 28, 8},
    {IDC_PTZ_PRESETS, K::ComboBox, "", 34, 331, 28, 12},
    {IDC_PTZ_PRESET_SET, K::Button, "Set", 64, 331, 21, 12},
    {IDC_PTZ_PRESET_RUN, K::Button, "Run", 87, 331, 21, 12, 0, 0, "Run preset"},
    {IDC_PTZ_SWING_CAPTION, K::Label, "Swing", 5, 351, 28, 8},
    {IDC_PTZ_SWING_FROM, K::ComboBox, "", 34, 349, 25, 12, 0, 0, "Swing from"},
    {IDC_PTZ_SWING_TO, K::ComboBox, "", 60, 349, 25, 12, 0, 0, "Swing to"},
    {IDC_PTZ_SWING_RUN, K::Button, "Run", 87, 349, 21, 12, 0, 0, "Run swing"},
    {IDC_ADVANCED_TOOLS_LOWER, K::Button, "Advanced Tools", 0, 372, 113, 12},
};
} // namespace

const DialogTemplate kLeftControlTemplate = {133, "", 113, 384, "MS Shell Dlg", 8, kControls};
