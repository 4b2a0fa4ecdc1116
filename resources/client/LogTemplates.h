#pragma once

#include "dialogs/DialogTemplate.h"

// The log viewer.
extern const DialogTemplate kLogViewerTemplate; // 120

// Control ids of the log viewer (template 120); its Close button is IDOK.
enum LogViewerControl {
    IDC_LOG_GO_TO_TIMELINE = 1221,
    IDC_LOG_SEARCH = 1222,
    IDC_LOG_LIST = 1224,
    IDC_LOG_START_DATE = 1159,
    IDC_LOG_END_DATE = 1160,
    IDC_LOG_START_TIME = 1161,
    IDC_LOG_END_TIME = 1162,
    IDC_LOG_PREVIOUS_PAGE = 1311,
    IDC_LOG_NEXT_PAGE = 1324,
    // Says when the list could not be read to its end; hidden while there is nothing to say.
    IDC_LOG_STATUS = 1325,
};
