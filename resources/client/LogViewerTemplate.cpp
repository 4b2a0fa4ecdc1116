#include "ClientTemplates.h"
#include "LogTemplates.h"

namespace {
using K = ControlKind;
// The two pickers of a row share one caption, so each is named for what it holds.
constexpr ControlTemplate kControls[] = {
    {IDC_STATIC_LABEL, K::GroupBox, "Time Range", 7, 4, 329, 54},
    {IDC_STATIC_LABEL, K::Label, "Start Time", 16, 20, 40, 9},
    {IDC_LOG_START_DATE, K::DateTimePicker, "", 60, 18, 72, 13, 0, 0, "Start date"},
    {IDC_LOG_START_TIME, K::DateTimePicker, "", 137, 18, 62, 13, 0, 0, "Start time"},
    {IDC_STATIC_LABEL, K::Label, "End Time", 16, 38, 40, 9},
    {IDC_LOG_END_DATE, K::DateTimePicker, "", 60, 36, 72, 13, 0, 0, "End date"},
    {IDC_LOG_END_TIME, K::DateTimePicker, "", 137, 36, 62, 13, 0, 0, "End time"},
    {IDC_LOG_SEARCH, K::Button, "Search", 268, 26, 58, 16},
    {IDC_LOG_LIST, K::ListView, "", 7, 64, 329, 288, 0, 0, "Log entries"},
    {IDC_LOG_PREVIOUS_PAGE, K::Button, "<<", 7, 358, 30, 16, 0, 0, "Previous page"},
    {IDC_LOG_NEXT_PAGE, K::Button, ">>", 41, 358, 30, 16, 0, 0, "Next page"},
    {IDC_LOG_GO_TO_TIMELINE, K::Button, "Go to Timeline", 206, 358, 72, 16},
    {IDOK, K::Button, "Close", 284, 358, 52, 16, ControlFlag::DefaultButton},
    {IDC_LOG_STATUS, K::Label, "", 7, 380, 329, 9, ControlFlag::Hidden, 0, "Search status"},
};
} // namespace

// 514 x 644 pixels: with its frame the window the main window places at 520 x 670.
const DialogTemplate kLogViewerTemplate = {120, "Log Viewer", 343, 396, "MS Shell Dlg", 8, kControls};
