#pragma once
// The format of kiln.ini for QSettings: plain "key=value" lines under "[group/path]" headers, the
// whole rest of the line being the value. Qt's own INI format would read ';' as the start of a
// comment (it separates the file drives) and would fold "[KMS4/SETTINGS]" into "[KMS4]".
// Lines beginning with ';' or '#' are comments. Writing keeps one header per group path.

#include <QSettings>

namespace KilnIniFormat {
QSettings::Format Format();
} // namespace KilnIniFormat
