#include "ClientTemplates.h"

namespace {
using K = ControlKind;
constexpr std::uint32_t kHidden = ControlFlag::Hidden;

// The toolbar row: mode buttons, then division and view buttons, then the playback controls with
// the speed and search time, then the search tools, each 24 x 22 units. The picture buttons are
// named by their tooltips, the speed and the search time by their captions; the pictures and
// placeholders carry names of their own so that a screen reader says what they are. The hidden
// group boxes carry the controls that lie within them: enabling or disabling one does the same to
// those.
constexpr ControlTemplate kControls[] = {
    {IDC_TOOLBAR_STRIP, K::Picture, "", 0, 0, 683, 36, 0, IDB_TOOLBAR_STRIP, "Toolbar background"},
    {IDC_TOOLBAR_GROUP_MODES, K::GroupBox, "", 3, 3, 116, 28, kHidden, 0, "Mode buttons"},
    {IDC_LIVE_MODE, K::OwnerDrawButton, "Livemode", 7, 6, 24, 22},
    {IDC_SEARCH_MODE, K::OwnerDrawButton, "Searchmode", 35, 6, 24, 22},
    {IDC_SETUP, K::OwnerDrawButton, "Setup", 63, 6, 24, 22},
    {IDC_EXIT, K::OwnerDrawButton, "Exit", 91, 6, 24, 22},
    {IDC_TOOLBAR_GROUP_TOOLS, K::GroupBox, "", 122, 3, 560, 28, kHidden, 0, "Tool buttons"},
    {IDC_LIVE_SAVING, K::OwnerDrawButton, "LiveSaving", 126, 6, 24, 22},
    {IDC_DIVISION1, K::OwnerDrawButton, "Division1", 154, 6, 24, 22, kHidden},
    {IDC_DIVISION4, K::OwnerDrawButton, "Division4", 154, 6, 24, 22},
    {IDC_DIVISION9, K::OwnerDrawButton, "Division9", 180, 6, 24, 22},
    {IDC_DIVISION16, K::OwnerDrawButton, "Division16", 206, 6, 24, 22},
    {IDC_FULLSCREEN, K::OwnerDrawButton, "Fullscreen", 232, 6, 24, 22},
    {IDC_PLAYBACK_AREA, K::GroupBox, "", 262, 3, 126, 28, kHidden, 0, "Playback buttons"},
    {IDC_PLAY_LEFT2, K::OwnerDrawButton, "Left2", 264, 6, 24, 22},
    {IDC_PLAY_LEFT, K::OwnerDrawButton, "Left", 288, 6, 24, 22},
    {IDC_PLAY_STOP, K::OwnerDrawButton, "Stop", 312, 6, 24, 22},
    {IDC_PLAY_RIGHT, K::OwnerDrawButton, "Right", 336, 6, 24, 22},
    {IDC_PLAY_RIGHT2, K::OwnerDrawButton, "Right2", 360, 6, 24, 22},
    {IDC_SPEED_CAPTION, K::ColouredLabel, "  Speed", 392, 5, 50, 9},
    {IDC_SPEED_VALUE, K::ColouredLabel, "Static", 442, 5, 24, 9},
    {IDC_SPEED, K::TrackBar, "", 392, 15, 74, 14},
    {IDC_SEARCH_TIME_CAPTION, K::ColouredLabel, "Search Time", 472, 5, 98, 9},
    {IDC_SEARCH_TIME, K::DateTimePicker, "", 472, 15, 98, 14},
    {IDC_SEARCH_TOOLS_AREA, K::GroupBox, "", 576, 3, 104, 28, kHidden, 0, "Search tools"},
    {IDC_BACKUP, K::OwnerDrawButton, "Backup", 580, 6, 24, 22},
    {IDC_LOG_VIEWER, K::OwnerDrawButton, "Logviewer", 604, 6, 24, 22},
    {IDC_PRINT_SCREEN, K::OwnerDrawButton, "PrintScreen", 628, 6, 24, 22},
    {IDC_REFRESH, K::OwnerDrawButton, "Refresh", 652, 6, 24, 22},
    // The video area: its background, and the hidden picture whose rectangle is the live area.
    {IDC_LIVE_VIDEO_AREA, K::Picture, "", 117, 36, 565, 396, kHidden, IDB_LIVE_VIDEO_AREA, "Live video area"},
    {IDC_VIDEO_BACKGROUND, K::Picture, "", 117, 36, 565, 396, 0, IDB_VIDEO_BACKGROUND, "Video background"},
    {IDC_LEFT_PANEL_BACKGROUND, K::Picture, "", 0, 36, 117, 396, 0, IDB_LEFT_PANEL, "Panel background"},
    // Placeholders: the main window reads their rectangles and places the real panels there.
    {IDC_SEARCH_VIDEO_AREA, K::Frame, "", 123, 40, 553, 290, kHidden, 0, "Search video area"},
    {IDC_CALENDAR_AREA, K::GroupBox, "", 3, 40, 111, 112, kHidden, 0, "Calendar area"},
    {IDC_TIME_BAR_AREA, K::Frame, "", 117, 334, 565, 90, kHidden, 0, "Time bar area"},
    {IDC_LEFT_PANEL_AREA, K::GroupBox, "", 2, 40, 113, 384, kHidden, 0, "Panel area"},
};
} // namespace

const DialogTemplate kMainDialogTemplate = {102, "", 686, 442, "MS Shell Dlg", 8, kControls};
