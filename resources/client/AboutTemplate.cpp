#include "ClientArtwork.h"
#include "ShellTemplates.h"

namespace {
using K = ControlKind;
constexpr ControlTemplate kControls[] = {
    {IDC_SHELL_STATIC, K::Picture, "", 0, 0, 354, 90, 0, IDB_ABOUT, "Ubo Remote"},
    {IDC_ABOUT_VERSION, K::Label, "Ubo Remote Version", 10, 96, 200, 9},
    {IDC_ABOUT_BUILD, K::Label, "Build:", 10, 107, 200, 9},
    {IDC_ABOUT_PRODUCT, K::Label, "Live view, search, backup and remote setup for Ubo Server recorders", 10,
     118, 334, 9},
    {IDC_ABOUT_LICENCE_CAPTION, K::Label, "Please read the licence agreement:", 10, 132, 334, 9},
    {IDC_ABOUT_LICENCE, K::Edit, "", 10, 143, 334, 186,
     ControlFlag::Multiline | ControlFlag::ReadOnly | ControlFlag::VScroll},
    {IDC_ABOUT_ACCEPT, K::Button, "I Accept", 147, 336, 60, 16, ControlFlag::DefaultButton},
    {IDC_ABOUT_UPDATE, K::Button, "Update", 284, 336, 60, 16, ControlFlag::Hidden},
};
} // namespace

const DialogTemplate kAboutTemplate = {100, "About", 354, 359, "MS Shell Dlg", 8, kControls};
