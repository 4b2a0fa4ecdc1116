#pragma once

// Artwork resources of the client's own controls and shell windows: the picture-button strips of
// the main window and the calendar, the connection panel's toolbar and tree icons, the cursor,
// the splash and About pictures.
enum ClientStripBitmap {
    IDB_STRIP_EXIT = 154,
    IDB_STRIP_LIVE_MODE = 159,
    IDB_STRIP_SEARCH_MODE = 163,
    IDB_STRIP_SETUP = 167,
    IDB_STRIP_LIVE_SAVING = 172,
    IDB_STRIP_DIVISION1 = 179,
    IDB_STRIP_DIVISION4 = 180,
    IDB_STRIP_DIVISION9 = 184,
    IDB_STRIP_DIVISION16 = 200,
    IDB_STRIP_FULLSCREEN = 207,
    IDB_STRIP_PLAY_LEFT = 238,
    IDB_STRIP_PLAY_LEFT2 = 246,
    IDB_STRIP_PLAY_RIGHT = 250,
    IDB_STRIP_PLAY_RIGHT2 = 255,
    IDB_STRIP_PLAY_STOP = 262,
    IDB_STRIP_BACKUP = 342,
    IDB_STRIP_PRINT_SCREEN = 348,
    IDB_STRIP_LOG_VIEWER = 353,
    IDB_STRIP_REFRESH = 365,
    IDB_STRIP_MONTH_NEXT = 438,
    IDB_STRIP_MONTH_PREVIOUS = 441,
    // The PTZ group's hold-to-move buttons.
    IDB_STRIP_PTZ_UP = 277,
    IDB_STRIP_PTZ_DOWN = 293,
    IDB_STRIP_PTZ_LEFT = 305,
    IDB_STRIP_PTZ_RIGHT = 284,
    IDB_STRIP_PTZ_STOP = 289,
    IDB_STRIP_ZOOM_OUT = 316,
    IDB_STRIP_ZOOM_IN = 311,
    IDB_STRIP_FOCUS_OUT = 320,
    IDB_STRIP_FOCUS_IN = 324,
};

enum ClientShellBitmap {
    IDB_SPLASH = 363,
    IDB_CONNECTION_TOOLBAR = 413, // six 16 x 16 images
    IDB_CAMERA_BUTTON_PRESSED = 435,
    IDB_CAMERA_BUTTON_RELEASED = 436,
    IDB_ABOUT = 437,
};

// The 16 x 16 icons of the connection panel's tree, in the order of its image list.
enum ClientTreeIcon {
    IDI_TREE_ROOT = 410,
    IDI_TREE_RECORDER = 226,
    IDI_TREE_RECORDER_CONNECTED = 225,
    IDI_TREE_CAMERA_SHOWN = 228,
    IDI_TREE_CAMERA = 229,
    IDI_TREE_CAMERA_COVERT = 230,
    IDI_TREE_RECORDER_CONNECTING = 227,
    IDI_TREE_RECORDER_ACTIVE = 224,
};

enum ClientCursor {
    IDCUR_HAND = 406,
};
