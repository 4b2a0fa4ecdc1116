#include "connection/ConnectionTexts.h"

#include "ClientStrings.h"
#include "qvdvrsdk.h"

QString LoginFailureText(int sdkCode) {
    switch (sdkCode) {
    case DVR_ERR_CONNECT:
        return ClientStrings::Load(IDS_LOGIN_WRONG_ADDRESS);
    case DVR_ERR_TRANSFER:
        return ClientStrings::Load(IDS_LOGIN_TRANSFER);
    case DVR_ERR_USER:
        return ClientStrings::Load(IDS_LOGIN_WRONG_USER);
    case DVR_ERR_PASSWORD:
        return ClientStrings::Load(IDS_LOGIN_WRONG_PASSWORD);
    case DVR_ERR_TOO_MANY_CLIENTS:
        return ClientStrings::Load(IDS_LOGIN_TOO_MANY);
    case DVR_ERR_BACKUP_SESSION:
        return ClientStrings::Load(IDS_LOGIN_BACKUP_SESSION);
    case DVR_ERR_NO_DATA:
        return QStringLiteral("Connection failed. The recorder sent no data for the login.");
    case DVR_ERR_INVALID_ARG:
        return QStringLiteral(
            "Connection failed. The address, port or user name of this connection is not valid.");
    default:
        return ClientStrings::Load(IDS_LOGIN_NO_DATA);
    }
}

std::optional<QString> DisconnectReasonText(int eventCode, int detail) {
    if (eventCode == DVR_EVENT_ZONE_CHANGED)
        return ClientStrings::Load(IDS_DISCONNECTED_ZONE_CHANGED);
    // A connection that broke without the recorder's word (it died, restarted, or the network
    // failed) would otherwise end in silence wherever no frame pump noticed it first.
    if (detail == DVR_CLOSE_LOST)
        return ClientStrings::Load(IDS_REMOTE_DISCONNECTED);
    const int kind = (detail >> 16) & 0xFFFF;
    const int reason = detail & 0xFFFF;
    if (kind == 2)
        return ClientStrings::Load(IDS_INTERRUPTED_BY_REMOTE);
    if (kind == 1) {
        switch (reason) {
        case 1:
            return ClientStrings::Load(IDS_DISCONNECTED_IP_CHANGED);
        case 2:
            return ClientStrings::Load(IDS_DISCONNECTED_FORMAT);
        case 3:
            return ClientStrings::Load(IDS_DISCONNECTED_POWER_OFF);
        case 4:
            return ClientStrings::Load(IDS_DISCONNECTED_TIME_CHANGED);
        default:
            break;
        }
    }
    return std::nullopt;
}
