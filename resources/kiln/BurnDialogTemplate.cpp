#include "KilnTemplates.h"

#include <QIcon>

namespace {
using K = ControlKind;

// Log box over the width, the progress bar under it, OK and Abort at the bottom right. Neither
// the log nor the bar has a caption, so they carry their names.
constexpr ControlTemplate kControls[] = {
    {IDC_LOG, K::Edit, "", 7, 7, 276, 72,
     ControlFlag::Multiline | ControlFlag::ReadOnly | ControlFlag::VScroll, 0, "Log"},
    {IDC_PROGRESS, K::ProgressBar, "", 7, 84, 276, 10, 0, 0, "Progress"},
    {IDOK_BUTTON, K::Button, "OK", 177, 98, 50, 14, ControlFlag::DefaultButton},
    {IDC_ABORT, K::Button, "Abort", 233, 98, 50, 14, ControlFlag::Disabled},
};
} // namespace

const DialogTemplate kBurnDialogTemplate = {IDD_KILN_DIALOG, "Kiln", 290, 119, "MS Sans Serif", 8, kControls};

// Resources compiled into a static library must be registered by hand.
static void EnsureArtworkRegistered() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(kiln_artwork);
        return true;
    }();
    (void)registered;
}

QIcon KilnArtwork::MainIcon() {
    EnsureArtworkRegistered();
    return QIcon(QStringLiteral(":/kiln/kiln_icon.svg"));
}
