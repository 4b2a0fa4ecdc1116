#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// How the setup pages show the record's values and what they store back.
namespace SetupEncodings {

// videoType 0 NTSC, 1 PAL.
QString ResolutionText(std::uint8_t code, int videoType);
// The frames per second the record page shows for the stored byte (a PAL 4-channel recorder
// shows 7, 10, 15 and 30 as 6, 8, 13 and 25).
QString FrameRateText(std::uint8_t rate, int videoType, int channels);
QString QualityText(std::uint8_t quality);
// The audio nibble: below the recorder's audio channel count, channel + 1; else "Off".
QString AudioText(std::uint8_t audioByte, int audioChannels);
QString VideoTypeText(int videoType);

QStringList ScheduleModes();  // "Daily", "Weekly"
QStringList PreEventTimes();  // "0" .. "5": the index is stored
QStringList PostEventTimes(); // "5" .. "180": the number is stored
QStringList Qualities();
QStringList BaudRates();

// The resolution codes and their weights in the frame budget, by list index.
constexpr std::uint8_t kResolutionCodes[] = {1, 2, 4};
// The frame-rate choices of the properties dialog: rate codes and frames per second, by index.
constexpr std::uint8_t kRateCodes[] = {1, 2, 4, 8, 16, 32};
double RateFramesPerSecond(int index, int videoType);
QString RateText(int index, int videoType);
// The frames a recorder may record a second across its cameras.
int FrameBudget(int channels, int videoType);

// Record page cell codes: from the three schedule bytes and back.
int CellCode(bool continuous, bool alarm, bool motion);
// False for a code not in the table (the cell is left alone).
bool CellKinds(int code, bool& continuous, bool& alarm, bool& motion);

// Event/sensor page choices; the item's index is what the record keeps.
QStringList OffOn();        // "Off", "On"
QStringList ContactTypes(); // "N/Open", "N/Close"
QStringList RelayModes();   // "Transparent", "Latched"
// The alarm-out and buzzer durations, "Until Key pressed" .. "5 min"; the record keeps seconds.
QStringList Durations();
// The seconds the item at `index` stands for: the number its text starts with ("Until Key
// pressed" 0), in minutes from "1 min" on. With no item chosen (an index outside the list) the
// stored value stays.
std::int32_t DurationSeconds(int index, std::int32_t stored);
// The item that shows a stored number of seconds; -1 when none does.
int DurationIndex(std::int32_t seconds);

} // namespace SetupEncodings
