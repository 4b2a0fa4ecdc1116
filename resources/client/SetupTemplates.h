#pragma once

#include "dialogs/DialogTemplate.h"

// Remote setup: the container with its tabs, the pages, and the dialogs they open.
extern const DialogTemplate kSetupContainerTemplate;   // 129
extern const DialogTemplate kCameraSetupPageTemplate;  // 113
extern const DialogTemplate kRecordSettingsTemplate;   // 131
extern const DialogTemplate kAudioSetupPageTemplate;   // 114
extern const DialogTemplate kRecordPropertiesTemplate; // 142, "Recording Properties"
extern const DialogTemplate kPtzInfoTemplate;          // 130, "PTZ Properties"
extern const DialogTemplate kAlarmSetupPageTemplate;   // 115, "Event/Sensor"
extern const DialogTemplate kSystemSetupPageTemplate;  // 116
extern const DialogTemplate kUserDialogTemplate;       // 132, the account dialog

enum SetupControl {
    // Container (129); its Save button is IDOK.
    IDC_SETUP_TABS = 1255,
    // Camera page (113).
    IDC_CAMERA_COVER_FRAME = 1331,
    IDC_CAMERA_COLOR_FRAME = 1332,
    IDC_CAMERA_PTZ_FRAME = 1333,
    IDC_CAMERA_MOTION_FRAME = 1267,
    IDC_SETUP_CAMERA_NO = 1294, // also the record page's
    IDC_MOTION_SELECT_LEGEND = 1334,
    IDC_MOTION_DESELECT_LEGEND = 1335,
    // Record page (131).
    IDC_RECORD_SCHEDULE_MODE = 1032,
    IDC_RECORD_PRE_EVENT = 1034,
    IDC_RECORD_POST_EVENT = 1035,
    IDC_RECORD_NORMAL_GROUP = 1036,
    IDC_RECORD_NORMAL_CAMERA = 1037,
    IDC_RECORD_NORMAL_RESOLUTION = 1041,
    IDC_RECORD_NORMAL_FPS = 1045,
    IDC_RECORD_NORMAL_QUALITY = 1049,
    IDC_RECORD_NORMAL_AUDIO = 1053,
    IDC_RECORD_NORMAL_SET = 1298,
    IDC_RECORD_ALARM_GROUP = 1057,
    IDC_RECORD_ALARM_CAMERA = 1058,
    IDC_RECORD_ALARM_RESOLUTION = 1062,
    IDC_RECORD_ALARM_FPS = 1066,
    IDC_RECORD_ALARM_QUALITY = 1070,
    IDC_RECORD_ALARM_AUDIO = 1074,
    IDC_RECORD_ALARM_SET = 1296,
    IDC_RECORD_SCHEDULE_FRAME = 1285,
    IDC_RECORD_CONTINUOUS = 1291,
    IDC_RECORD_MOTION = 1292,
    IDC_RECORD_ALARM = 1293,
    IDC_RECORD_LEGEND_CONTINUOUS = 1336,
    IDC_RECORD_LEGEND_MOTION = 1337,
    IDC_RECORD_LEGEND_ALARM = 1338,
    IDC_RECORD_LEGEND_BOTH = 1339,
    // Audio page (114).
    IDC_AUDIO_LIVE = 1091,
    IDC_AUDIO_MONITOR_CHANNEL = 1092,
    IDC_AUDIO_NET_TX = 1093,
    IDC_AUDIO_NET_RX = 1094,
    IDC_AUDIO_NOTE = 1095,
    // Schedule grid (138): row buttons 1323 .. 1330, "Select All".
    IDC_SCHEDULE_ROW_FIRST = 1323,
    IDC_SCHEDULE_SELECT_ALL = 1180,
    // Recording properties (142).
    IDC_PROPERTIES_ROWS = 1340,
    IDC_PROPERTIES_FRAMES = 1302,
    // PTZ properties (130).
    IDC_PTZ_CAMERA = 1257,
    IDC_PTZ_DRIVER = 1258,
    IDC_PTZ_AUTO_FOCUS = 1263,
    IDC_PTZ_AUTO_IRIS = 1265,
    IDC_PTZ_PT_SPEED = 1266,
    IDC_PTZ_ZOOM_SPEED = 1267,
    IDC_PTZ_FOCUS_SPEED = 1268,
    IDC_PTZ_IRIS_SPEED = 1269,
    // Event/sensor page (115): per alarm input 1 .. 4 its box, operation and type.
    IDC_ALARM_INPUT_FIRST = 1037,
    IDC_ALARM_OPERATION_FIRST = 1094,
    IDC_ALARM_TYPE_FIRST = 1098,
    IDC_HDD_SMART_ALARM = 1102,
    IDC_HDD_TEMPERATURE = 1103,
    IDC_HDD_POLLING = 1104,
    IDC_ALARM_OUT_OPERATION = 1118,
    IDC_ALARM_OUT_ALARM = 1331,
    IDC_ALARM_OUT_VLOSS = 1329,
    IDC_ALARM_OUT_MOTION = 1330,
    IDC_ALARM_OUT_DISK = 1110,
    IDC_ALARM_OUT_TYPE = 1120,
    IDC_ALARM_OUT_MODE = 1119,
    IDC_ALARM_OUT_DURATION = 1121,
    IDC_BUZZER_ON = 1126,
    IDC_BUZZER_ALARM = 1332,
    IDC_BUZZER_VLOSS = 1333,
    IDC_BUZZER_MOTION = 1334,
    IDC_BUZZER_DISK = 1125,
    IDC_BUZZER_DURATION = 1129,
    IDC_BUZZER_REMOTE = 1127,
    IDC_BUZZER_KEYPAD = 1128,
    IDC_MAIL_NOTIFY = 1155,
    IDC_MAIL_ALARM = 1335,
    IDC_MAIL_VLOSS = 1336,
    IDC_MAIL_MOTION = 1337,
    IDC_MAIL_DISK = 1154,
    // The "All" boxes 1339 .. 1347, one per check list in the order above.
    IDC_CHECK_ALL_FIRST = 1339,
    // System page (116).
    IDC_SYSTEM_SW_VERSION = 1106,
    IDC_SYSTEM_HW_VERSION = 1107,
    IDC_SYSTEM_VIDEO_TYPE = 1108,
    IDC_SYSTEM_DISK_SIZE = 1109,
    IDC_SYSTEM_DISK_COUNT = 1110,
    IDC_SYSTEM_IP_ADDRESS = 1004,
    IDC_SYSTEM_MAC_ADDRESS = 1112,
    IDC_SYSTEM_SMTP_SERVER = 1111,
    IDC_SYSTEM_SMTP_PORT = 1113,
    IDC_SYSTEM_SMTP_USER = 1114,
    IDC_SYSTEM_SMTP_PASSWORD = 1115,
    IDC_SYSTEM_SMTP_SECURITY = 1116,
    IDC_SYSTEM_DISK_OVERWRITE = 1121,
    IDC_SYSTEM_NETWORK_SPEED = 1122,
    IDC_SYSTEM_USERS = 1264,
    IDC_SYSTEM_USER_ADD = 1118,
    IDC_SYSTEM_USER_MODIFY = 1119,
    IDC_SYSTEM_USER_REMOVE = 1120,
    // Account dialog (132).
    IDC_USER_ID = 1265,
    IDC_USER_GROUP = 1266,
    IDC_USER_EMAIL = 1267,
    IDC_USER_NOTIFICATION = 1268,
    IDC_USER_PASSWORD = 1115,
    IDC_USER_CONFIRM = 1270,
};
