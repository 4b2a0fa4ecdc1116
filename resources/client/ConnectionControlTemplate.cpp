#include "ClientTemplates.h"

namespace {
using K = ControlKind;
constexpr ControlTemplate kControls[] = {
    {IDC_CONNECTION_TREE, K::TreeView, "", 0, 0, 105, 216, 0, 0, "Servers"},
};
} // namespace

const DialogTemplate kConnectionControlTemplate = {134, "", 105, 216, "MS Shell Dlg", 8, kControls};
