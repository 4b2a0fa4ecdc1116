#pragma once

#include "qvdvrsdk.h"

// What a connection thread hands the main window with its reports, as the messages' own heap
// blocks. The recorder entry is the user-interface thread's alone, so the login's results travel
// here and the window writes them into the entry.

// With WM_CONNECTION_CHANGED(1): the login's results.
struct LoginResult {
    int handle = -1;
    int modelCode = 0;
    int cameraCount = 0;
    int accountGroup = 0;
    // connectedCount just after this login: the entry's ordinal when it has none yet.
    int connectedCount = 0;
};

// With WM_DVR_NOTIFY: whose notification it is, and for an event its code and detail, read on
// the connection thread. Events 106 and 107 arrive after the thread read the camera info again.
struct RecorderNotice {
    int slot = -1;
    int handle = -1;
    bool hasEvent = false;
    _sDVR_NOTIFY event{};
    // With a failed backup: why it failed (DVR_BACKUP_ERR_*).
    int backupError = DVR_BACKUP_ERR_NONE;
};
