#pragma once

#include <QLocale>
#include <QString>

// String resources of kiln by id, in the user's language where a translation exists (Spanish
// for string 3, French for string 1), English otherwise.
namespace KilnStrings {
QString Load(int id);
QString Load(int id, QLocale::Language language);
} // namespace KilnStrings

enum KilnStringId {
    IDS_INSTALL_BURNER = 1,
    IDS_DEVICE_NOT_OPENED = 2,
    IDS_INSERT_DISC = 3,
    IDS_UNKNOWN_CD_FORMAT = 5,
    IDS_INVALID_DRIVE = 6,
    IDS_FUNCTION_NOT_ALLOWED = 7,
    IDS_DRIVE_NOT_ALLOWED = 8,
    IDS_USER_ABORTED = 9,
    IDS_BAD_MESSAGE_FILE = 10,
    IDS_UNKNOWN_ERROR = 11,
    IDS_CANNOT_OPEN_LIBRARY = 12,
    IDS_RETRIEVING_VERSION = 13,
    IDS_FILLING_SETTINGS = 14,
    IDS_INIT_OK = 15,
    IDS_INVALID_ARGUMENTS = 16,
    IDS_INIT_ERROR = 18,
    IDS_NO_DEVICES = 19,
    IDS_FOUND_DEVICES = 20,
    IDS_DEVICE_COUNT_ZERO = 21,
    IDS_NOT_ENOUGH_SPACE = 22,
    IDS_BURN_FAILED = 23,
};
