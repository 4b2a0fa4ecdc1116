#include "ShellTemplates.h"

namespace {
using K = ControlKind;
constexpr ControlTemplate kControls[] = {
    {IDC_SHELL_STATIC, K::Label, "Connecting to server", 7, 8, 267, 9},
    {IDC_SHELL_STATIC, K::Label, "Connection established .... downloading data", 7, 26, 267, 9},
    {IDC_LOGIN_PROGRESS, K::ProgressBar, "", 7, 47, 267, 12},
};
} // namespace

const DialogTemplate kLoginProgressTemplate = {148, "Connecting", 281, 71, "MS Shell Dlg", 8, kControls};
