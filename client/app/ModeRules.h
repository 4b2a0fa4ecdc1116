#pragma once

#include "app/SharedState.h"

// What SwitchMode makes of a requested mode change.
enum class SwitchVerdict {
    Allowed,
    SameMode,        // already there: nothing to do
    PlaybackRunning, // "Please stop playback first."
};

// Idle may be applied again (the last connection closed while idle); any other mode only once.
SwitchVerdict CheckModeChange(ViewMode current, ViewMode next, bool searchPlaying);

// What a recorder account group lets the operator do. Groups other than 1, 2 and 3 leave the
// buttons as they are and the menu entries out (`known` false).
struct AccountRights {
    bool known = false;
    bool search = false;
    bool setupButton = false;
    bool setupMenu = false;
};

// `userName` is the login name as stored: the Setup button needs exactly "ADMIN".
AccountRights RightsForGroup(int accountGroup, const QString& userName);
