#pragma once

#include "dialogs/DialogTemplate.h"

// The left panel (dialog 133): the place of its tab control, and the PTZ group.
extern const DialogTemplate kLeftControlTemplate;

enum LeftControlControl {
    IDC_LEFT_TABS_AREA = 1273, // hidden: the tab control's place with the PTZ group shown
    IDC_PTZ_GROUP = 1044,
    IDC_PTZ_UP = 1137,
    IDC_PTZ_DOWN = 1143,
    IDC_PTZ_LEFT = 1141,
    IDC_PTZ_RIGHT = 1139,
    IDC_PTZ_STOP = 1140,
    IDC_PTZ_ZOOM_OUT = 1146,
    IDC_PTZ_ZOOM_IN = 1145,
    IDC_PTZ_FOCUS_OUT = 1148,
    IDC_PTZ_FOCUS_IN = 1147,
    IDC_PTZ_SPEED = 1151,
    IDC_PTZ_PRESETS = 1152,
    IDC_PTZ_PRESET_SET = 1308,
    IDC_PTZ_PRESET_RUN = 1309,
    IDC_PTZ_SWING_FROM = 1153,
    IDC_PTZ_SWING_TO = 1154,
    IDC_PTZ_SWING_RUN = 1310,
    IDC_ADVANCED_TOOLS_UPPER = 1274, // hides the PTZ group
    IDC_ADVANCED_TOOLS_LOWER = 1275, // shows it
    IDC_PTZ_ZOOM_CAPTION = 1311,
    IDC_PTZ_FOCUS_CAPTION = 1313,
    IDC_PTZ_SPEED_CAPTION = 1314,
    IDC_PTZ_PRESETS_CAPTION = 1315,
    IDC_PTZ_SWING_CAPTION = 1316,
};
