#pragma once

#include "dialogs/DialogTemplate.h"

// The local settings page (template 121), a child page without caption.
extern const DialogTemplate kGlobalSetupTemplate; // 121

// Control ids of the local settings page.
enum GlobalSetupControl {
    IDC_OSD_NAME = 1196,
    IDC_OSD_DATE = 1197,
    IDC_OSD_RESOLUTION = 1198,
    IDC_AUDIO_CHANNEL4 = 1200,
    IDC_OSD_SERVER_NAME = 1202,
    IDC_SAVING_FOLDER = 1203,
    IDC_SAVING_FOLDER_BROWSE = 1204,
    IDC_AUDIO_CHANNEL16 = 1205,
    IDC_SETTINGS_CANCEL = 1232,
    IDC_SETTINGS_SAVE = 1315,
    IDC_DISPLAY_DIRECTX = 1321,
    IDC_DISPLAY_RGB = 1322,
};
