#include "ClientArtwork.h"
#include "SearchTemplates.h"

namespace {
using K = ControlKind;
// "All" and the four row buttons down the left edge, one per 20-pixel row of the bar; the bar
// places them on their exact pixels and keeps their pictures' size, 77 x 19. The buttons read
// their captions.
constexpr ControlTemplate kControls[] = {
    {IDC_TIMEBAR_ALL, K::OwnerDrawButton, "Select All", 1, 0, 52, 12, 0, IDB_CAMERA_BUTTON_RELEASED},
    {IDC_TIMEBAR_ROW1, K::OwnerDrawButton, "Camera 1", 1, 12, 52, 12, 0, IDB_CAMERA_BUTTON_RELEASED},
    {IDC_TIMEBAR_ROW2, K::OwnerDrawButton, "Camera 2", 1, 25, 52, 12, 0, IDB_CAMERA_BUTTON_RELEASED},
    {IDC_TIMEBAR_ROW3, K::OwnerDrawButton, "Camera 3", 1, 37, 52, 12, 0, IDB_CAMERA_BUTTON_RELEASED},
    {IDC_TIMEBAR_ROW4, K::OwnerDrawButton, "Camera 4", 1, 49, 52, 12, 0, IDB_CAMERA_BUTTON_RELEASED},
};
} // namespace

// As large as the main window's time bar area: 848 x 146 pixels.
const DialogTemplate kTimeSearchTemplate = {124, "Time Search Bar", 565, 90, "MS Shell Dlg", 8, kControls};
