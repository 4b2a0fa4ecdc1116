#pragma once

#include "dialogs/DialogTemplate.h"

// The backup dialogs: the backup request, the two progress windows and the folder chooser.
extern const DialogTemplate kBackupTemplate;         // 117
extern const DialogTemplate kBackupProgressTemplate; // 119
extern const DialogTemplate kChooseDirTemplate;      // 122
extern const DialogTemplate kLiveSavingTemplate;     // 346

// Control ids of the backup dialog (template 117). The camera boxes run from 1163 ("1") to 1178
// ("16").
enum BackupControl {
    IDC_BACKUP_START_DATE = 1159,
    IDC_BACKUP_END_DATE = 1160,
    IDC_BACKUP_START_TIME = 1161,
    IDC_BACKUP_END_TIME = 1162,
    IDC_BACKUP_CAMERA1 = 1163,
    IDC_BACKUP_AUDIO = 1179,
    IDC_BACKUP_SELECT_ALL = 1180,
    IDC_BACKUP_DESELECT_ALL = 1182,
    IDC_BACKUP_OK = 1316,
    IDC_BACKUP_BROWSE = 1344,
    IDC_BACKUP_DESTINATION = 1345,
    IDC_BACKUP_TIME_RANGE = 1346,
    IDC_BACKUP_START_CAPTION = 1347,
    IDC_BACKUP_END_CAPTION = 1348,
};

// Control ids of the progress window (template 119); "Close" is the dialog's cancel (2).
enum BackupProgressControl {
    IDC_PROGRESS_TEXT = 1183,
    IDC_PROGRESS_STOP = 1212,
};

// Control ids of the live backup window (template 346).
enum LiveSavingControl {
    IDC_LIVE_SAVING_STOP = 6,
    IDC_LIVE_SAVING_TEXT = 1158,
    IDC_LIVE_SAVING_CLOSE = 1320,
};

// Control ids of the folder chooser (template 122): OK 1, Cancel 2.
enum ChooseDirControl {
    IDC_DIR_PATH = 1205,
    IDC_DIR_TREE = 1206,
    IDC_DIR_DRIVES = 1207,
};
