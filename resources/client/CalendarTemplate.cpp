#include "ClientArtwork.h"
#include "SearchTemplates.h"

namespace {
using K = ControlKind;
// The month buttons flank the title; each keeps the size of one frame of its strip (20 x 18 px),
// and the next-month button ends where the grid of days ends. Their pictures are arrows, so the
// template names them.
constexpr ControlTemplate kControls[] = {
    {IDC_CALENDAR_PREVIOUS, K::OwnerDrawButton, "", 4, 3, 13, 11, 0, IDB_STRIP_MONTH_PREVIOUS,
     "Previous Month"},
    {IDC_CALENDAR_NEXT, K::OwnerDrawButton, "", 93, 3, 13, 11, 0, IDB_STRIP_MONTH_NEXT, "Next Month"},
};
} // namespace

// As large as the main window's calendar area: 166 x 182 pixels.
const DialogTemplate kCalendarTemplate = {147, "Calendar", 111, 112, "MS Shell Dlg", 8, kControls};
