#pragma once

#include "dialogs/DialogTemplate.h"

// Dialog templates of ubo-remote.
extern const DialogTemplate kMainDialogTemplate;        // 102
extern const DialogTemplate kConnectionDialogTemplate;  // 106
extern const DialogTemplate kConnectionControlTemplate; // 134: the "Server List" page
extern const DialogTemplate kAudioControlTemplate;      // 136: the "Audio" page

// Ids every dialog shares.
enum CommonControl {
    IDOK = 1,
    IDCANCEL = 2,
    IDC_STATIC_LABEL = -1, // labels nobody looks up
};

// Control ids of the Connection dialog (template 106).
enum ConnectionDialogControl {
    IDC_CONNECTION_NAME = 1000,
    IDC_CONNECTION_ADDRESS = 1001,
    IDC_CONNECTION_USER = 1002,
    IDC_CONNECTION_PASSWORD = 1003,
    IDC_CONNECTION_PORT = 1004,
};

// Control ids of the "Server List" page (template 134).
enum ConnectionControlControl {
    IDC_CONNECTION_TREE = 1270,
};

// Control ids of the "Audio" page (template 136).
enum AudioControlControl {
    IDC_AUDIO_VOLUME = 1271,
    IDC_AUDIO_MUTE = 1273,
    IDC_AUDIO_GROUP = 1275,
    IDC_AUDIO_SEND = 1327,
};

// Control ids of the main window (template 102).
enum MainDialogControl {
    IDC_EXIT = 1,
    IDC_SETUP = 1009,
    IDC_LIVE_SAVING = 1028,
    IDC_DIVISION1 = 1029,
    IDC_SEARCH_MODE = 1030,
    IDC_DIVISION4 = 1031,
    IDC_DIVISION9 = 1032,
    IDC_DIVISION16 = 1033,
    IDC_LIVE_MODE = 1046,
    IDC_TOOLBAR_STRIP = 1049,
    IDC_FULLSCREEN = 1052,
    IDC_SEARCH_TIME = 1124,
    IDC_PLAY_LEFT = 1128,
    IDC_PLAY_LEFT2 = 1130,
    IDC_PLAY_STOP = 1131,
    IDC_PLAY_RIGHT = 1132,
    IDC_PLAY_RIGHT2 = 1134,
    IDC_SPEED = 1135,
    IDC_BACKUP = 1156,
    IDC_PRINT_SCREEN = 1157,
    IDC_LOG_VIEWER = 1158,
    IDC_SEARCH_TIME_CAPTION = 1184,
    IDC_SPEED_CAPTION = 1211,
    IDC_LEFT_PANEL_BACKGROUND = 1220,
    IDC_TOOLBAR_GROUP_MODES = 1228,
    IDC_TOOLBAR_GROUP_TOOLS = 1229,
    IDC_LIVE_VIDEO_AREA = 1237,
    IDC_PLAYBACK_AREA = 1241,
    IDC_SEARCH_VIDEO_AREA = 1243,
    IDC_CALENDAR_AREA = 1244,
    IDC_REFRESH = 1245,
    IDC_SEARCH_TOOLS_AREA = 1246,
    IDC_TIME_BAR_AREA = 1247,
    IDC_LEFT_PANEL_AREA = 1252,
    IDC_VIDEO_BACKGROUND = 1305,
    IDC_SPEED_VALUE = 1312,
};

// Bitmap resources named by the templates and the main window.
enum ClientBitmap {
    IDB_NO_VIDEO = 108,
    IDB_LEFT_PANEL = 388,
    IDB_LIVE_VIDEO_AREA = 393,
    IDB_VIDEO_BACKGROUND = 404,
    IDB_TOOLBAR_STRIP = 405,
};

enum ClientIcon {
    IDI_APPLICATION_ICON = 128,
    IDI_MAIN_ICON = 423,
};
