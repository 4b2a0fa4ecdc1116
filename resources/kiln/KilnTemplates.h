#pragma once

#include "dialogs/DialogTemplate.h"

// Dialog templates of kiln.
extern const DialogTemplate kBurnDialogTemplate; // 102, "Kiln"

enum BurnDialogControl {
    IDOK_BUTTON = 1,
    IDC_PROGRESS = 1003,
    IDC_LOG = 1005,
    IDC_ABORT = 1006,
};

inline constexpr int IDD_KILN_DIALOG = 102;
inline constexpr int IDR_MAINFRAME = 128; // the window's icon

// The icon of kiln's window (icon 128).
class QIcon;
namespace KilnArtwork {
QIcon MainIcon();
}
