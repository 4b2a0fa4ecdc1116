#include "logs/LogItem.h"

#include "logs/EventText.h"
#include "qvXTime.h"

#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
// What the date text's four-digit year field can hold.
constexpr int kFirstYear = 1;
constexpr int kLastYear = 9999;

// Copies a text into a fixed field, cut to fit and always terminated.
template <std::size_t N> void CopyText(char (&field)[N], const QByteArray& text) {
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(text.size()), N - 1);
    std::memcpy(field, text.constData(), n);
    field[n] = '\0';
}

int Field(const QString& text, int at, int length, bool& ok) {
    bool fieldOk = false;
    const int value = text.mid(at, length).toInt(&fieldOk);
    ok = ok && fieldOk && text.mid(at, length).size() == length && text[at].isDigit();
    return value;
}
} // namespace

LogItem MakeLogItem(const _sDVR_LOG_ENTRY& entry) {
    LogItem item;
    item.camera = entry.camera & 0xF;
    // toTime zeroes the record for a date-time that cannot be; no real date has day 0.
    qvXTime::toTime(&entry.time, &item.time);
    CopyText(item.description, EventText(entry.kind, item.camera, entry.code, entry.subCode).toLatin1());
    return item;
}

bool HasValidTime(const LogItem& item) {
    const std::tm& t = item.time;
    const int year = t.tm_year + 1900;
    return year >= kFirstYear && year <= kLastYear && QDate::isValid(year, t.tm_mon + 1, t.tm_mday) &&
           QTime::isValid(t.tm_hour, t.tm_min, t.tm_sec);
}

void FillCameraText(LogItem& item, int cameraCount) {
    if (item.camera >= 0 && item.camera < cameraCount && item.camera < 16)
        std::snprintf(item.cameraText, sizeof item.cameraText, "%d", (item.camera & 0xF) + 1);
    else
        std::snprintf(item.cameraText, sizeof item.cameraText, " ");
}

void FillDateText(LogItem& item) {
    if (!HasValidTime(item)) {
        std::snprintf(item.dateText, sizeof item.dateText, "%s", kInvalidDateText);
        return;
    }
    // Checked above; held to their ranges again so every field keeps its width.
    const std::tm& t = item.time;
    std::snprintf(item.dateText, sizeof item.dateText, "%02d-%02d-%04d %02d:%02d:%02d",
                  std::clamp(t.tm_mday, 1, 31), std::clamp(t.tm_mon + 1, 1, 12),
                  std::clamp(t.tm_year + 1900, kFirstYear, kLastYear), std::clamp(t.tm_hour, 0, 23),
                  std::clamp(t.tm_min, 0, 59), std::clamp(t.tm_sec, 0, 59));
}

QDateTime DateOfDateText(const QString& text) {
    if (text.size() != 19)
        return QDateTime();
    bool ok = true;
    const int day = Field(text, 0, 2, ok);
    const int month = Field(text, 3, 2, ok);
    const int year = Field(text, 6, 4, ok);
    const int hour = Field(text, 11, 2, ok);
    const int minute = Field(text, 14, 2, ok);
    const int second = Field(text, 17, 2, ok);
    if (!ok)
        return QDateTime();
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}

QStringList RowTexts(const LogItem& item) {
    return {QString::number(item.number), QString::fromLatin1(item.cameraText),
            QString::fromLatin1(item.dateText), QString::fromLatin1(item.description)};
}
