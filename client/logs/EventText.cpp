#include "logs/EventText.h"

#include <array>

namespace {
// A sub-code the row does not look at.
constexpr int kAnySubCode = -1;

struct EventRow {
    std::uint16_t kind;
    std::uint16_t code;
    int subCode;
    const char* text; // "%d" stands for the camera, counted from 0
};

// The recorders' own texts, their spelling included: operators compare them with what the
// recorder's front panel shows.
constexpr std::array<EventRow, 41> kRows = {{
    {1, 0x0004, kAnySubCode, "Network Log On"},
    {1, 0x0008, kAnySubCode, "Network Log Off"},
    {1, 0x0010, kAnySubCode, "Power On"},
    {1, 0x0020, kAnySubCode, "Power Off"},
    {1, 0x0040, kAnySubCode, "Abnormal Shundown Detected"},
    {1, 0x0080, kAnySubCode, "Abnormal Shundown Recovery"},
    {1, 0x0100, kAnySubCode, "Connection Loss Detected"},
    {1, 0x0200, 0x0004, "Camera Config Change"},
    {1, 0x0200, 0x0008, "Record Config Change"},
    {1, 0x0200, 0x0010, "Alarm Config Change"},
    {1, 0x0200, 0x0020, "Display Config Change"},
    {1, 0x0200, 0x0040, "Audio Config Change"},
    {1, 0x0200, 0x0080, "Timer Config Change"},
    {1, 0x0200, 0x0200, "System Config Change"},
    {1, 0x0400, kAnySubCode, "Video Signal In"},
    {1, 0x0800, kAnySubCode, "Video Signal Out"},
    {2, 0x0001, kAnySubCode, "Net Disk Format"},
    {2, 0x0002, kAnySubCode, "Legancy Disk Format"},
    {2, 0x0004, kAnySubCode, "Add Detection"},
    {2, 0x0008, kAnySubCode, "Loss Detection"},
    {2, 0x0010, kAnySubCode, "Full Detection"},
    {2, 0x0020, kAnySubCode, "Overwrite Start"},
    {2, 0x0040, kAnySubCode, "Overwrite Stop"},
    {2, 0x0080, kAnySubCode, "Delete Data"},
    {4, 0x0001, kAnySubCode, "%dCH : Alarm Out Start"},
    {4, 0x0002, kAnySubCode, "%dCH : Alarm Out Stop"},
    {4, 0x0004, kAnySubCode, "%dCH : Alarm In Start"},
    {4, 0x0008, kAnySubCode, "%dCH : Alarm In Stop"},
    {8, 0x0004, kAnySubCode, "%dCH : Motion Detection On"},
    {8, 0x0008, kAnySubCode, "%dCH : Motion Detection Off"},
    {16, 0x0001, 0x0001, "%dCH : Record Manual Start"},
    {16, 0x0001, 0x0002, "%dCH : Record Alarm Start"},
    {16, 0x0001, 0x0004, "%dCH : Record Motion Start"},
    {16, 0x0001, 0x0008, "%dCH : Record Schedule Start"},
    {16, 0x0002, 0x0001, "%dCH : Record Manual Stop"},
    {16, 0x0002, 0x0002, "%dCH : Record Alarm Stop"},
    {16, 0x0002, 0x0004, "%dCH : Record Motion Stop"},
    {16, 0x0002, 0x0008, "%dCH : Record Schedule Stop"},
    {16, 0x8000, kAnySubCode, "%dCH : Record continue"},
    {32, 0x0001, kAnySubCode, "%dCH : Schedule Time On"},
    {32, 0x0002, kAnySubCode, "%dCH : Schedule Time Off"},
}};
} // namespace

QString EventText(std::uint16_t kind, int camera, std::uint16_t code, std::uint16_t subCode) {
    // Whole values, not bit sets: a kind or code of two bits matches no row.
    for (const EventRow& row : kRows) {
        if (row.kind != kind || row.code != code || (row.subCode != kAnySubCode && row.subCode != subCode))
            continue;
        QString text = QString::fromLatin1(row.text);
        return text.replace(QStringLiteral("%d"), QString::number(camera & 0xF));
    }
    return QString();
}
