#pragma once

#include "dialogs/DialogTemplate.h"

// The search mode's panels: the recording calendar and the time search bar.
extern const DialogTemplate kCalendarTemplate;   // 147
extern const DialogTemplate kTimeSearchTemplate; // 124

// Control ids of the calendar (template 147).
enum CalendarControl {
    IDC_CALENDAR_NEXT = 1051,
    IDC_CALENDAR_PREVIOUS = 1310,
};

// Control ids of the time search bar (template 124): the row buttons stand for the cameras of the
// four visible rows, top to bottom.
enum TimeSearchControl {
    IDC_TIMEBAR_ROW1 = 1037,
    IDC_TIMEBAR_ROW2 = 1038,
    IDC_TIMEBAR_ROW3 = 1039,
    IDC_TIMEBAR_ROW4 = 1040,
    IDC_TIMEBAR_ALL = 1041,
};
