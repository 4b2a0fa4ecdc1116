#pragma once

#include "qvdvrsdk.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <ctime>

// One recorder log entry on its way to the log viewer. The connection thread fills the entry's
// camera, time and description; the viewer numbers it and fills the texts it shows. A plain
// record, so the viewer keeps thousands of them without an allocation each.
struct LogItem {
    std::int32_t number = 0; // 1-based position in the current search (viewer)
    std::int32_t camera = 0; // the entry's camera, 0 to 15
    // The entry's date and time as qvXTime::toTime breaks it down under the recorder's zone pair;
    // all zero when the recorder's date-time is not a possible one.
    std::tm time{};
    char cameraText[3] = {};
    char dateText[30] = {};
    char description[103] = {};
};

// The item of one log entry: its camera, time and event text.
LogItem MakeLogItem(const _sDVR_LOG_ENTRY& entry);

// Whether the item's time is a possible date and time that the date text can show.
bool HasValidTime(const LogItem& item);

// The Camera column: the camera counted from 1 when the recorder has it, else a single space.
void FillCameraText(LogItem& item, int cameraCount);

// The Date time column: "dd-MM-yyyy hh:mm:ss", 19 characters with every field at a fixed place;
// an impossible date reads kInvalidDateText.
void FillDateText(LogItem& item);
inline constexpr const char* kInvalidDateText = "Invalid date";

// The moment a date text names, read from its fixed places; invalid for any other text.
QDateTime DateOfDateText(const QString& text);

// The texts of the item's row: number, camera text, date text, description.
QStringList RowTexts(const LogItem& item);
