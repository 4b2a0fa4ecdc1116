#include "SetupTemplates.h"

#include "ClientTemplates.h"

namespace {
using K = ControlKind;
using F = std::uint32_t;
constexpr F kReadOnly = ControlFlag::ReadOnly;

// The container fills the live video area (565 x 396).
constexpr ControlTemplate kContainerControls[] = {
    {IDC_SETUP_TABS, K::TabControl, "", 2, 2, 561, 374, 0, 0, "Setup pages"},
    {IDOK, K::Button, "Save", 503, 379, 58, 15},
};

constexpr ControlTemplate kCameraControls[] = {
    {IDC_STATIC_LABEL, K::GroupBox, "Covert/Title", 4, 2, 148, 176},
    {IDC_STATIC_LABEL, K::Label, "Camera", 10, 13, 30, 9},
    {IDC_STATIC_LABEL, K::Label, "Covert", 44, 13, 36, 9},
    {IDC_STATIC_LABEL, K::Label, "Title", 84, 13, 60, 9},
    {IDC_CAMERA_COVER_FRAME, K::Frame, "", 8, 24, 140, 150, 0, 0, "Covert and title of each camera"},
    {IDC_STATIC_LABEL, K::GroupBox, "Color", 156, 2, 178, 176},
    {IDC_STATIC_LABEL, K::Label, "Camera", 162, 13, 30, 9},
    {IDC_STATIC_LABEL, K::Label, "Brightness", 194, 13, 34, 9},
    {IDC_STATIC_LABEL, K::Label, "Contrast", 228, 13, 32, 9},
    {IDC_STATIC_LABEL, K::Label, "Tint", 262, 13, 30, 9},
    {IDC_STATIC_LABEL, K::Label, "Color", 296, 13, 30, 9},
    {IDC_CAMERA_COLOR_FRAME, K::Frame, "", 160, 24, 170, 150, 0, 0, "Picture controls of each camera"},
    {IDC_STATIC_LABEL, K::GroupBox, "PTZ", 338, 2, 218, 176},
    {IDC_STATIC_LABEL, K::Label, "Camera", 344, 13, 30, 9},
    {IDC_STATIC_LABEL, K::Label, "Address", 376, 13, 32, 9},
    {IDC_STATIC_LABEL, K::Label, "PTZ Protocol", 412, 13, 56, 9},
    {IDC_STATIC_LABEL, K::Label, "Baud Rate", 472, 13, 40, 9},
    {IDC_CAMERA_PTZ_FRAME, K::Frame, "", 342, 24, 210, 150, 0, 0, "PTZ line of each camera"},
    {IDC_STATIC_LABEL, K::GroupBox, "Motion Area", 4, 180, 552, 168},
    {IDC_CAMERA_MOTION_FRAME, K::Frame, "", 10, 191, 208, 154, 0, 0, "Motion area"},
    {IDC_STATIC_LABEL, K::Label, "Camera No", 262, 194, 44, 9},
    {IDC_SETUP_CAMERA_NO, K::ComboBox, "", 310, 192, 40, 13, 0, 0, "Camera No"},
    {IDC_MOTION_SELECT_LEGEND, K::ColouredLabel, "", 262, 214, 12, 9, 0, 0, "Selected cell colour"},
    {IDC_STATIC_LABEL, K::Label, "Select Motion Area", 278, 214, 80, 9},
    {IDC_MOTION_DESELECT_LEGEND, K::ColouredLabel, "", 262, 228, 12, 9, 0, 0, "Deselected cell colour"},
    {IDC_STATIC_LABEL, K::Label, "Deselect", 278, 228, 80, 9},
};

constexpr ControlTemplate kRecordControls[] = {
    {IDC_STATIC_LABEL, K::GroupBox, "Recording Operation", 4, 2, 552, 30},
    {IDC_STATIC_LABEL, K::Label, "Schedule Mode", 10, 15, 54, 9},
    {IDC_RECORD_SCHEDULE_MODE, K::ComboBox, "", 66, 13, 60, 13, 0, 0, "Schedule Mode"},
    {IDC_STATIC_LABEL, K::Label, "Pre-event Recording Time", 140, 15, 92, 9},
    {IDC_RECORD_PRE_EVENT, K::ComboBox, "", 234, 13, 40, 13, 0, 0, "Pre-event Recording Time"},
    {IDC_STATIC_LABEL, K::Label, "Post-event Recording Time", 290, 15, 96, 9},
    {IDC_RECORD_POST_EVENT, K::ComboBox, "", 388, 13, 40, 13, 0, 0, "Post-event Recording Time"},
    {IDC_RECORD_NORMAL_GROUP, K::GroupBox, "Continuous/Motion Recording Properties", 4, 36, 274, 44},
    {IDC_STATIC_LABEL, K::Label, "Camera", 10, 48, 32, 9},
    {IDC_STATIC_LABEL, K::Label, "Resolution", 46, 48, 50, 9},
    {IDC_STATIC_LABEL, K::Label, "FPS", 100, 48, 30, 9},
    {IDC_STATIC_LABEL, K::Label, "Quality", 134, 48, 44, 9},
    {IDC_STATIC_LABEL, K::Label, "Audio", 182, 48, 30, 9},
    {IDC_RECORD_NORMAL_CAMERA, K::Edit, "", 10, 60, 32, 12, kReadOnly, 0, "Continuous/Motion camera"},
    {IDC_RECORD_NORMAL_RESOLUTION, K::Edit, "", 46, 60, 50, 12, kReadOnly, 0, "Continuous/Motion resolution"},
    {IDC_RECORD_NORMAL_FPS, K::Edit, "", 100, 60, 30, 12, kReadOnly, 0, "Continuous/Motion FPS"},
    {IDC_RECORD_NORMAL_QUALITY, K::Edit, "", 134, 60, 44, 12, kReadOnly, 0, "Continuous/Motion quality"},
    {IDC_RECORD_NORMAL_AUDIO, K::Edit, "", 182, 60, 30, 12, kReadOnly, 0, "Continuous/Motion audio"},
    {IDC_RECORD_NORMAL_SET, K::Button, "Set", 222, 59, 48, 14, 0, 0, "Set Continuous/Motion Properties"},
    {IDC_RECORD_ALARM_GROUP, K::GroupBox, "Alarm Recording Properties", 282, 36, 274, 44},
    {IDC_STATIC_LABEL, K::Label, "Camera", 288, 48, 32, 9},
    {IDC_STATIC_LABEL, K::Label, "Resolution", 324, 48, 50, 9},
    {IDC_STATIC_LABEL, K::Label, "FPS", 378, 48, 30, 9},
    {IDC_STATIC_LABEL, K::Label, "Quality", 412, 48, 44, 9},
    {IDC_STATIC_LABEL, K::Label, "Audio", 460, 48, 30, 9},
    {IDC_RECORD_ALARM_CAMERA, K::Edit, "", 288, 60, 32, 12, kReadOnly, 0, "Alarm camera"},
    {IDC_RECORD_ALARM_RESOLUTION, K::Edit, "", 324, 60, 50, 12, kReadOnly, 0, "Alarm resolution"},
    {IDC_RECORD_ALARM_FPS, K::Edit, "", 378, 60, 30, 12, kReadOnly, 0, "Alarm FPS"},
    {IDC_RECORD_ALARM_QUALITY, K::Edit, "", 412, 60, 44, 12, kReadOnly, 0, "Alarm quality"},
    {IDC_RECORD_ALARM_AUDIO, K::Edit, "", 460, 60, 30, 12, kReadOnly, 0, "Alarm audio"},
    {IDC_RECORD_ALARM_SET, K::Button, "Set", 500, 59, 48, 14, 0, 0, "Set Alarm Properties"},
    {IDC_STATIC_LABEL, K::GroupBox, "Schedule", 4, 84, 552, 262},
    {IDC_STATIC_LABEL, K::Label, "Camera No", 10, 97, 44, 9},
    {IDC_SETUP_CAMERA_NO, K::ComboBox, "", 56, 95, 40, 13, 0, 0, "Camera No"},
    {IDC_RECORD_CONTINUOUS, K::CheckBox, "Continuous", 120, 96, 60, 10},
    {IDC_RECORD_MOTION, K::CheckBox, "Motion", 184, 96, 50, 10},
    {IDC_RECORD_ALARM, K::CheckBox, "Alarm/Sensor", 238, 96, 64, 10},
    {IDC_RECORD_SCHEDULE_FRAME, K::Frame, "", 8, 112, 544, 206, 0, 0, "Recording schedule"},
    {IDC_RECORD_LEGEND_CONTINUOUS, K::ColouredLabel, "", 10, 326, 12, 9, 0, 0, "Continuous colour"},
    {IDC_STATIC_LABEL, K::Label, "Continuous", 26, 326, 50, 9},
    {IDC_RECORD_LEGEND_MOTION, K::ColouredLabel, "", 90, 326, 12, 9, 0, 0, "Motion colour"},
    {IDC_STATIC_LABEL, K::Label, "Motion", 106, 326, 40, 9},
    {IDC_RECORD_LEGEND_ALARM, K::ColouredLabel, "", 160, 326, 12, 9, 0, 0, "Alarm/Sensor colour"},
    {IDC_STATIC_LABEL, K::Label, "Alarm/Sensor", 176, 326, 56, 9},
    {IDC_RECORD_LEGEND_BOTH, K::ColouredLabel, "", 246, 326, 12, 9, 0, 0, "Motion + Sensor colour"},
    {IDC_STATIC_LABEL, K::Label, "Motion + Sensor", 262, 326, 70, 9},
};

constexpr ControlTemplate kPropertiesControls[] = {
    {IDC_STATIC_LABEL, K::Label, "Camera", 8, 6, 30, 9},
    {IDC_STATIC_LABEL, K::Label, "Resolution", 42, 6, 60, 9},
    {IDC_STATIC_LABEL, K::Label, "Frame Rate", 106, 6, 50, 9},
    {IDC_STATIC_LABEL, K::Label, "Quality", 160, 6, 50, 9},
    {IDC_STATIC_LABEL, K::Label, "Audio", 214, 6, 40, 9},
    {IDC_PROPERTIES_ROWS, K::Frame, "", 6, 18, 256, 190, 0, 0, "Properties of each camera"},
    {IDC_PROPERTIES_FRAMES, K::Edit, "", 6, 214, 130, 12, kReadOnly, 0, "Frames available"},
    {IDOK, K::Button, "OK", 150, 213, 54, 14, ControlFlag::DefaultButton},
    {IDCANCEL, K::Button, "Cancel", 208, 213, 54, 14},
};

constexpr ControlTemplate kPtzInfoControls[] = {
    {IDC_STATIC_LABEL, K::Label, "Camera", 10, 10, 50, 9},
    {IDC_PTZ_CAMERA, K::Edit, "", 66, 8, 90, 12, kReadOnly, 0, "Camera"},
    {IDC_STATIC_LABEL, K::Label, "PTZ Driver", 10, 26, 50, 9},
    {IDC_PTZ_DRIVER, K::Edit, "", 66, 24, 90, 12, kReadOnly, 0, "PTZ Driver"},
    {IDC_STATIC_LABEL, K::Label, "Auto Focus", 10, 42, 50, 9},
    {IDC_PTZ_AUTO_FOCUS, K::ComboBox, "", 66, 40, 90, 13, 0, 0, "Auto Focus"},
    {IDC_STATIC_LABEL, K::Label, "Auto Iris", 10, 58, 50, 9},
    {IDC_PTZ_AUTO_IRIS, K::ComboBox, "", 66, 56, 90, 13, 0, 0, "Auto Iris"},
    {IDC_STATIC_LABEL, K::Label, "P/T Speed", 10, 74, 50, 9},
    {IDC_PTZ_PT_SPEED, K::ComboBox, "", 66, 72, 90, 13, 0, 0, "P/T Speed"},
    {IDC_STATIC_LABEL, K::Label, "Zoom Speed", 10, 90, 50, 9},
    {IDC_PTZ_ZOOM_SPEED, K::ComboBox, "", 66, 88, 90, 13, 0, 0, "Zoom Speed"},
    {IDC_STATIC_LABEL, K::Label, "Focus Speed", 10, 106, 50, 9},
    {IDC_PTZ_FOCUS_SPEED, K::ComboBox, "", 66, 104, 90, 13, 0, 0, "Focus Speed"},
    {IDC_STATIC_LABEL, K::Label, "Iris Speed", 10, 122, 50, 9},
    {IDC_PTZ_IRIS_SPEED, K::ComboBox, "", 66, 120, 90, 13, 0, 0, "Iris Speed"},
    {IDOK, K::Button, "OK", 36, 142, 54, 14, ControlFlag::DefaultButton},
    {IDCANCEL, K::Button, "Cancel", 102, 142, 54, 14},
};
// System page (116): the recorder's system information, its e-mail settings, disk overwrite and
// network speed, and the user accounts.
constexpr ControlTemplate kSystemControls[] = {
    {IDC_STATIC_LABEL, K::GroupBox, "System Information", 4, 2, 272, 124},
    {IDC_STATIC_LABEL, K::Label, "S/W Version", 10, 16, 72, 9},
    {IDC_SYSTEM_SW_VERSION, K::Edit, "", 84, 14, 184, 12, kReadOnly},
    {IDC_STATIC_LABEL, K::Label, "H/W Version", 10, 31, 72, 9},
    {IDC_SYSTEM_HW_VERSION, K::Edit, "", 84, 29, 184, 12, kReadOnly},
    {IDC_STATIC_LABEL, K::Label, "Video Signal Type", 10, 46, 72, 9},
    {IDC_SYSTEM_VIDEO_TYPE, K::Edit, "", 84, 44, 184, 12, kReadOnly},
    {IDC_STATIC_LABEL, K::Label, "Disk Size", 10, 61, 72, 9},
    {IDC_SYSTEM_DISK_SIZE, K::Edit, "", 84, 59, 184, 12, kReadOnly},
    {IDC_STATIC_LABEL, K::Label, "Number Of HDD", 10, 76, 72, 9},
    {IDC_SYSTEM_DISK_COUNT, K::Edit, "", 84, 74, 184, 12, kReadOnly},
    {IDC_STATIC_LABEL, K::Label, "IP Address", 10, 91, 72, 9},
    {IDC_SYSTEM_IP_ADDRESS, K::Edit, "", 84, 89, 184, 12, kReadOnly},
    {IDC_STATIC_LABEL, K::Label, "MAC Address", 10, 106, 72, 9},
    {IDC_SYSTEM_MAC_ADDRESS, K::Edit, "", 84, 104, 184, 12, kReadOnly},
    {IDC_STATIC_LABEL, K::GroupBox, "E-mail (SMTP)", 284, 2, 272, 92},
    {IDC_STATIC_LABEL, K::Label, "Server", 290, 16, 56, 9},
    {IDC_SYSTEM_SMTP_SERVER, K::Edit, "", 348, 14, 200, 12},
    {IDC_STATIC_LABEL, K::Label, "Port", 290, 31, 56, 9},
    {IDC_SYSTEM_SMTP_PORT, K::Edit, "", 348, 29, 50, 12},
    {IDC_STATIC_LABEL, K::Label, "User", 290, 46, 56, 9},
    {IDC_SYSTEM_SMTP_USER, K::Edit, "", 348, 44, 200, 12},
    {IDC_STATIC_LABEL, K::Label, "Password", 290, 61, 56, 9},
    {IDC_SYSTEM_SMTP_PASSWORD, K::Edit, "", 348, 59, 200, 12, ControlFlag::Password},
    {IDC_STATIC_LABEL, K::Label, "Security", 290, 76, 56, 9},
    {IDC_SYSTEM_SMTP_SECURITY, K::ComboBox, "", 348, 74, 50, 13},
    {IDC_STATIC_LABEL, K::GroupBox, "Disk and Network", 284, 98, 272, 28},
    {IDC_STATIC_LABEL, K::Label, "Disk Overwrite", 290, 111, 56, 9},
    {IDC_SYSTEM_DISK_OVERWRITE, K::ComboBox, "", 348, 109, 50, 13},
    {IDC_STATIC_LABEL, K::Label, "Network Speed", 410, 111, 54, 9},
    {IDC_SYSTEM_NETWORK_SPEED, K::ComboBox, "", 466, 109, 82, 13},
    {IDC_STATIC_LABEL, K::GroupBox, "Users", 4, 130, 552, 218},
    {IDC_SYSTEM_USERS, K::ListView, "", 10, 142, 440, 200, 0, 0, "Users"},
    {IDC_SYSTEM_USER_ADD, K::Button, "Add", 460, 142, 56, 14},
    {IDC_SYSTEM_USER_MODIFY, K::Button, "Modify", 460, 160, 56, 14},
    {IDC_SYSTEM_USER_REMOVE, K::Button, "Remove", 460, 178, 56, 14},
};

// Account dialog (132).
constexpr ControlTemplate kUserControls[] = {
    {IDC_STATIC_LABEL, K::Label, "User ID", 10, 12, 72, 9},
    {IDC_USER_ID, K::Edit, "", 86, 10, 104, 12},
    {IDC_STATIC_LABEL, K::Label, "Group", 10, 29, 72, 9},
    {IDC_USER_GROUP, K::ComboBox, "", 86, 27, 104, 13},
    {IDC_STATIC_LABEL, K::Label, "Email", 10, 46, 72, 9},
    {IDC_USER_EMAIL, K::Edit, "", 86, 44, 104, 12},
    {IDC_STATIC_LABEL, K::Label, "Notification", 10, 63, 72, 9},
    {IDC_USER_NOTIFICATION, K::ComboBox, "", 86, 61, 104, 13},
    {IDC_STATIC_LABEL, K::Label, "Password", 10, 80, 72, 9},
    {IDC_USER_PASSWORD, K::Edit, "", 86, 78, 104, 12, ControlFlag::Password},
    {IDC_STATIC_LABEL, K::Label, "Confirm Password", 10, 97, 72, 9},
    {IDC_USER_CONFIRM, K::Edit, "", 86, 95, 104, 12, ControlFlag::Password},
    {IDOK, K::Button, "OK", 40, 120, 54, 14, ControlFlag::DefaultButton},
    {IDCANCEL, K::Button, "Cancel", 106, 120, 54, 14},
};
} // namespace

const DialogTemplate kSetupContainerTemplate = {129, "Remote Setup",    565, 396, "MS Shell Dlg",
                                                8,   kContainerControls};
const DialogTemplate kCameraSetupPageTemplate = {113, "Camera", 560, 352, "MS Shell Dlg", 8, kCameraControls};
const DialogTemplate kRecordSettingsTemplate = {131, "Record", 560, 352, "MS Shell Dlg", 8, kRecordControls};
const DialogTemplate kRecordPropertiesTemplate = {142, "Recording Properties", 268, 232, "MS Shell Dlg",
                                                  8,   kPropertiesControls};
const DialogTemplate kPtzInfoTemplate = {130, "PTZ Properties", 166, 164, "MS Shell Dlg",
                                         8,   kPtzInfoControls};
const DialogTemplate kSystemSetupPageTemplate = {116, "System", 560, 352, "MS Shell Dlg", 8, kSystemControls};
const DialogTemplate kUserDialogTemplate = {132, "", 200, 142, "MS Shell Dlg", 8, kUserControls};
