#include "ClientStrings.h"

#include "strings/StringTable.h"

namespace {
constexpr StringEntry kStrings[] = {
    {IDS_MAX_CONNECTIONS, "The maximum number of remote connections has been reached."},
    {IDS_DISCONNECT_BEFORE_EDIT, "You must disconnect before editing server information."},
    {IDS_DISCONNECT_BEFORE_DELETE, "Please disconnect before delete"},
    {IDS_CONFIRM_DELETE_CONNECTION, "Do you want to permanently delete this remote connection?"},
    {IDS_APP_TITLE, "Ubo Remote"},
    {IDS_PANE_CLOCK, "00/00/0000  00:00:00"},
    {IDS_PANE_HINT, " "},
    {IDS_LIVE_BACKUP_START_HINT, "Click Live Backup button to start AVI recording."},
    {IDS_CONNECTED, "Connected"},
    {IDS_DISCONNECTED, "Disconnected"},
    {IDS_LIVE_BACKUP_TERMINATE, "As a result of this action Live Recording will be terminated. Proceed?"},
    {IDS_SERVER_IN_SETUP, "Server is currently in the setup mode . Please try again later."},
    {IDS_INTERRUPTED_BY_REMOTE, "The connection has been interrupted by another Remote."},
    {IDS_INTERRUPTED_BY_ADMIN, "The connection has been interrupted by Server administrator."},
    {IDS_BACKUP_FAILED, "Data backup unsuccessful."},
    {IDS_AVI_CONVERSION_FAILED, "Data conversion to AVI format has been unsuccessful."},
    {IDS_DISCONNECTED_POWER_OFF, "Remote is disconnected by power off"},
    {IDS_DISCONNECTED_IP_CHANGED, "Remote is disconnected by IP changed"},
    {IDS_DISCONNECTED_FORMAT, "Remote is disconnected by format"},
    {IDS_DISCONNECTED_TIME_CHANGED, "Remote is disconnected by time changed"},
    {IDS_CONFIRM_DELETE_ACCOUNT, "Do you want to permanently delete this user account?"},
    {IDS_START_BEFORE_END, "The Start time must preceed the End time."},
    {IDS_SELECT_BACKUP_CAMERAS, "Please select the camera(s) for backup."},
    {IDS_FOLDER_MISSING, "The folder does not exist. Please select a valid folder."},
    {IDS_STOP_PLAYBACK_FIRST, "Please stop playback first."},
    {IDS_DIRECTX_FAILED,
     "DirectX initialization failed. Please close the application(s) that use DirectX and try again."},
    {IDS_PASSWORD_DIGITS, "Password can be only decimal digit (1~4)."},
    {IDS_LIVE_BACKUP_STOP_HINT, "Click Stop button to stop AVI recording."},
    {IDS_NOT_ENOUGH_SPACE, "Not enough space."},
    {IDS_CONNECTION_EXISTS, "This remote connection already exists."},
    {IDS_CONFIRM_EXIT, "Do you want to close Ubo Remote application?"},
    {IDS_SERVER_LIST_FULL, "The maximum number in Server List has been reached."},
    {IDS_DISCONNECTED_ZONE_CHANGED, "Remote is disconnected by timezone changed"},
    {IDS_ALREADY_CONNECTED, "Already connected."},
    {IDS_REMOTE_DISCONNECTED, "Remote was disconnected."},
    {IDS_ANOTHER_CLIENT_IN_SETUP, "Another client is currently in the setup mode . Please try again later."},
    {IDS_DISABLE_ALL, "Disable All"},
    {IDS_DISCONNECT_ALL, "Disconnect All"},
};
} // namespace

QString ClientStrings::Load(int id) {
    static const StringTable table(kStrings);
    return table.Text(id);
}
