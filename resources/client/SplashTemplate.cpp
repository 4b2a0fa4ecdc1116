#include "ClientArtwork.h"
#include "ShellTemplates.h"

namespace {
using K = ControlKind;
// The picture fills the window but for a dark margin that carries the bar and the status text.
constexpr ControlTemplate kControls[] = {
    {IDC_SHELL_STATIC, K::Picture, "", 6, 7, 371, 207, 0, IDB_SPLASH, "Ubo Remote"},
    {IDC_SPLASH_PROGRESS, K::ProgressBar, "", 174, 218, 203, 9, 0, 0, "Start-up progress"},
    {IDC_SPLASH_STATUS, K::ColouredLabel, "", 7, 219, 158, 8},
};
} // namespace

const DialogTemplate kSplashTemplate = {143, "", 383, 233, "MS Shell Dlg", 8, kControls};
