#pragma once

#include "dialogs/DialogTemplate.h"

// The search mode's panels.
extern const DialogTemplate kCalendarTemplate; // 147

// Control ids of the calendar (template 147).
enum CalendarControl {
    IDC_CALENDAR_NEXT = 1051,
    IDC_CALENDAR_PREVIOUS = 1310,
};
