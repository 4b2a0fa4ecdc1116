#include "BackupTemplates.h"

namespace {
using K = ControlKind;

// The upper part (the time range) is hidden for a live backup, which moves the rest up.
constexpr ControlTemplate kBackupControls[] = {
    {IDC_BACKUP_TIME_RANGE, K::GroupBox, "Time Range", 7, 7, 246, 76},
    {IDC_BACKUP_START_CAPTION, K::Label, "Start Time", 15, 24, 50, 9},
    {IDC_BACKUP_START_DATE, K::DateTimePicker, "", 70, 22, 90, 13, 0, 0, "Start Date"},
    {IDC_BACKUP_START_TIME, K::DateTimePicker, "", 165, 22, 75, 13, 0, 0, "Start Time"},
    {IDC_BACKUP_END_CAPTION, K::Label, "End Time", 15, 52, 50, 9},
    {IDC_BACKUP_END_DATE, K::DateTimePicker, "", 70, 50, 90, 13, 0, 0, "End Date"},
    {IDC_BACKUP_END_TIME, K::DateTimePicker, "", 165, 50, 75, 13, 0, 0, "End Time"},
    {-1, K::GroupBox, "Camera", 7, 88, 246, 46},
    {1163, K::CheckBox, "1", 15, 100, 26, 10, ControlFlag::Disabled, 0, "Camera 1"},
    {1164, K::CheckBox, "2", 44, 100, 26, 10, ControlFlag::Disabled, 0, "Camera 2"},
    {1165, K::CheckBox, "3", 73, 100, 26, 10, ControlFlag::Disabled, 0, "Camera 3"},
    {1166, K::CheckBox, "4", 102, 100, 26, 10, ControlFlag::Disabled, 0, "Camera 4"},
    {1167, K::CheckBox, "5", 131, 100, 26, 10, ControlFlag::Disabled, 0, "Camera 5"},
    {1168, K::CheckBox, "6", 160, 100, 26, 10, ControlFlag::Disabled, 0, "Camera 6"},
    {1169, K::CheckBox, "7", 189, 100, 26, 10, ControlFlag::Disabled, 0, "Camera 7"},
    {1170, K::CheckBox, "8", 218, 100, 26, 10, ControlFlag::Disabled, 0, "Camera 8"},
    {1171, K::CheckBox, "9", 15, 116, 26, 10, ControlFlag::Disabled, 0, "Camera 9"},
    {1172, K::CheckBox, "10", 44, 116, 26, 10, ControlFlag::Disabled, 0, "Camera 10"},
    {1173, K::CheckBox, "11", 73, 116, 26, 10, ControlFlag::Disabled, 0, "Camera 11"},
    {1174, K::CheckBox, "12", 102, 116, 26, 10, ControlFlag::Disabled, 0, "Camera 12"},
    {1175, K::CheckBox, "13", 131, 116, 26, 10, ControlFlag::Disabled, 0, "Camera 13"},
    {1176, K::CheckBox, "14", 160, 116, 26, 10, ControlFlag::Disabled, 0, "Camera 14"},
    {1177, K::CheckBox, "15", 189, 116, 26, 10, ControlFlag::Disabled, 0, "Camera 15"},
    {1178, K::CheckBox, "16", 218, 116, 26, 10, ControlFlag::Disabled, 0, "Camera 16"},
    {IDC_BACKUP_SELECT_ALL, K::Button, "Select All", 15, 140, 55, 14},
    {IDC_BACKUP_DESELECT_ALL, K::Button, "Deselect All", 75, 140, 55, 14},
    {IDC_BACKUP_AUDIO, K::CheckBox, "Include Audio", 150, 142, 90, 10},
    {-1, K::Label, "Destination", 7, 162, 80, 9},
    {IDC_BACKUP_DESTINATION, K::Edit, "", 7, 173, 220, 13, ControlFlag::ReadOnly},
    {IDC_BACKUP_BROWSE, K::Button, "...", 230, 173, 23, 13, 0, 0, "Choose Destination Folder"},
    {IDC_BACKUP_OK, K::Button, "OK", 140, 196, 55, 14, ControlFlag::DefaultButton},
    {2, K::Button, "Cancel", 198, 196, 55, 14},
};

constexpr ControlTemplate kProgressControls[] = {
    {IDC_PROGRESS_TEXT, K::Edit, "", 7, 7, 286, 130,
     ControlFlag::Multiline | ControlFlag::ReadOnly | ControlFlag::VScroll, 0, "Backup Progress"},
    {IDC_PROGRESS_STOP, K::Button, "Stop", 180, 143, 55, 14},
    {2, K::Button, "Close", 238, 143, 55, 14},
};

constexpr ControlTemplate kLiveSavingControls[] = {
    {IDC_LIVE_SAVING_TEXT, K::Edit, "", 7, 7, 286, 130,
     ControlFlag::Multiline | ControlFlag::ReadOnly | ControlFlag::VScroll, 0, "Live Backup Progress"},
    {IDC_LIVE_SAVING_STOP, K::Button, "Stop", 180, 143, 55, 14, ControlFlag::Disabled},
    {IDC_LIVE_SAVING_CLOSE, K::Button, "Close", 238, 143, 55, 14, ControlFlag::Disabled},
};

constexpr ControlTemplate kChooseDirControls[] = {
    {-1, K::Label, "Directory Name:", 7, 7, 100, 9},
    {IDC_DIR_PATH, K::Edit, "", 7, 18, 200, 13, ControlFlag::ReadOnly},
    {IDC_DIR_TREE, K::TreeView, "", 7, 36, 200, 122, 0, 0, "Folders"},
    {-1, K::Label, "Drives:", 7, 163, 60, 9},
    {IDC_DIR_DRIVES, K::ComboBox, "", 7, 174, 200, 14},
    {1, K::Button, "OK", 215, 7, 50, 14, ControlFlag::DefaultButton},
    {2, K::Button, "Cancel", 215, 25, 50, 14},
};
} // namespace

const DialogTemplate kBackupTemplate = {117, "Backup", 260, 217, "MS Shell Dlg", 8, kBackupControls};
const DialogTemplate kBackupProgressTemplate = {119, "Backup Progress", 300, 164, "MS Shell Dlg",
                                                8,   kProgressControls};
const DialogTemplate kLiveSavingTemplate = {346, "Live Backup",      300, 164, "MS Shell Dlg",
                                            8,   kLiveSavingControls};
const DialogTemplate kChooseDirTemplate = {122, "Directory", 272, 195, "MS Shell Dlg", 8, kChooseDirControls};
