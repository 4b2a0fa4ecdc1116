#include "ClientTemplates.h"

namespace {
using K = ControlKind;
constexpr ControlTemplate kControls[] = {
    {IDC_STATIC_LABEL, K::Label, "Name", 12, 14, 46, 9},
    {IDC_CONNECTION_NAME, K::Edit, "", 62, 12, 115, 13},
    {IDC_STATIC_LABEL, K::Label, "IP Address", 12, 34, 46, 9},
    {IDC_CONNECTION_ADDRESS, K::IpAddress, "", 62, 32, 115, 13},
    {IDC_STATIC_LABEL, K::Label, "User Name", 12, 54, 46, 9},
    {IDC_CONNECTION_USER, K::Edit, "", 62, 52, 115, 13},
    {IDC_STATIC_LABEL, K::Label, "Password", 12, 74, 46, 9},
    {IDC_CONNECTION_PASSWORD, K::Edit, "", 62, 72, 115, 13, ControlFlag::Password},
    {IDC_STATIC_LABEL, K::Label, "Port", 12, 94, 46, 9},
    {IDC_CONNECTION_PORT, K::Edit, "", 62, 92, 115, 13},
    {IDOK, K::Button, "OK", 40, 126, 50, 16, ControlFlag::DefaultButton},
    {IDCANCEL, K::Button, "Cancel", 100, 126, 50, 16},
};
} // namespace

const DialogTemplate kConnectionDialogTemplate = {106, "Connection", 189, 153, "MS Shell Dlg", 8, kControls};
