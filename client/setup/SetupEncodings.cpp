/*
 * Translates between the codes and list positions of a setup and the texts and numbers shown for
 * them. The functions keep no state; what ties them together is the order of the string lists,
 * because QualityText and DurationSeconds use a position in a list as the value. CellCode and
 * CellKinds are inverses of each other, as are DurationSeconds and DurationIndex for the listed
 * durations. A video type of 1 means PAL, and any other value is treated as NTSC.
 */
#include "setup/SetupEncodings.h"

namespace SetupEncodings {

// Code 2 doubles only the width and code 4 both sides; any other code gives the base size. For PAL
// that is 704x288, 704x576 and 352x288.
QString ResolutionText(std::uint8_t code, int videoType) {
    int width = 352, height = 240;
    if (videoType == 1) {
        height = 288;
        if (code == 2)
            width = 704;
        else if (code == 4)
            width = 704, height = 576;
    } else {
        if (code == 2)
            width = 704;
        else if (code == 4)
            width = 704, height = 480;
    }
    return QString::asprintf("%dx%d", width, height);
}

QString FrameRateText(std::uint8_t rate, int videoType, int channels) {
    int shown = rate;
    // Only PAL with 4 channels shows other numbers than the stored ones, for example 13 for 15;
    // rates outside the switch are shown unchanged.
    if (videoType == 1 && channels == 4) {
        switch (rate) {
        case 7:
            shown = 6;
            break;
        case 10:
            shown = 8;
            break;
        case 15:
            shown = 13;
            break;
        case 30:
            shown = 25;
            break;
        default:
            break;
        }
    }
    return QString::number(shown);
}

QString QualityText(std::uint8_t quality) {
    const QStringList q = Qualities();
    // A code past the end of the list gives an empty text.
    return quality < q.size() ? q[quality] : QString();
}

QString AudioText(std::uint8_t audioByte, int audioChannels) {
    // The low four bits hold a channel counted from zero: 0x12 gives 2, shown as "3" with 4 audio
    // channels but "Off" with 2.
    const int channel = audioByte & 0x0F;
    return channel < audioChannels ? QString::asprintf("%d", channel + 1) : QStringLiteral("Off");
}

QString VideoTypeText(int videoType) {
    return videoType == 1 ? QStringLiteral("PAL") : QStringLiteral("NTSC");
}

QStringList ScheduleModes() {
    return {QStringLiteral("Daily"), QStringLiteral("Weekly")};
}

QStringList PreEventTimes() {
    return {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
            QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")};
}

QStringList PostEventTimes() {
    return {QStringLiteral("5"),  QStringLiteral("10"), QStringLiteral("15"),  QStringLiteral("20"),
            QStringLiteral("30"), QStringLiteral("60"), QStringLiteral("120"), QStringLiteral("180")};
}

QStringList Qualities() {
    return {QStringLiteral("Low"), QStringLiteral("Standard"), QStringLiteral("High"),
            QStringLiteral("Highest")};
}

QStringList BaudRates() {
    return {QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("19200"),
            QStringLiteral("38400")};
}

double RateFramesPerSecond(int index, int videoType) {
    static constexpr double kNtsc[] = {0.94, 1.88, 3.75, 7.5, 15, 30};
    static constexpr double kPal[] = {0.79, 1.57, 3.13, 6.25, 12.5, 25};
    // Both tables have six entries; an index outside them, such as -1 for no selection, gives 0.
    if (index < 0 || index > 5)
        return 0;
    return videoType == 1 ? kPal[index] : kNtsc[index];
}

QString RateText(int index, int videoType) {
    return QString::number(RateFramesPerSecond(index, videoType));
}

int FrameBudget(int channels, int videoType) {
    // Every channel count other than 16 shares the second pair of budgets.
    if (channels == 16)
        return videoType == 1 ? 112 : 132;
    return videoType == 1 ? 103 : 123;
}

int CellCode(bool continuous, bool alarm, bool motion) {
    // The order matters: all three kinds are tested before the pairs and the pairs before single
    // kinds, or a wider combination would be caught by a narrower test. The codes of combinations
    // are no sums: continuous with alarm is 256, not 5.
    if (continuous && alarm && motion)
        return 128;
    if (continuous && alarm)
        return 256;
    if (continuous && motion)
        return 512;
    if (alarm && motion)
        return 64;
    if (continuous)
        return 1;
    if (motion)
        return 2;
    if (alarm)
        return 4;
    return 0;
}

bool CellKinds(int code, bool& continuous, bool& alarm, bool& motion) {
    switch (code) {
    case 0:
        continuous = alarm = motion = false;
        return true;
    case 1:
        continuous = true, alarm = false, motion = false;
        return true;
    case 2:
        continuous = false, alarm = false, motion = true;
        return true;
    case 4:
        continuous = false, alarm = true, motion = false;
        return true;
    case 64:
        continuous = false, alarm = true, motion = true;
        return true;
    case 128:
        continuous = alarm = motion = true;
        return true;
    case 256:
        continuous = true, alarm = true, motion = false;
        return true;
    case 512:
        continuous = true, alarm = false, motion = true;
        return true;
    default:
        // An unknown code such as 3 leaves the three flags as the caller had them, so they mean
        // something only after true.
        return false;
    }
}

QStringList OffOn() {
    return {QStringLiteral("Off"), QStringLiteral("On")};
}

QStringList ContactTypes() {
    return {QStringLiteral("N/Open"), QStringLiteral("N/Close")};
}

QStringList RelayModes() {
    return {QStringLiteral("Transparent"), QStringLiteral("Latched")};
}

// DurationSeconds parses these texts: each timed item needs its number first, followed by a space,
// and the seconds have to stay ahead of the minutes.
QStringList Durations() {
    return {QStringLiteral("Until Key pressed"),
            QStringLiteral("5 sec"),
            QStringLiteral("10 sec"),
            QStringLiteral("15 sec"),
            QStringLiteral("20 sec"),
            QStringLiteral("30 sec"),
            QStringLiteral("40 sec"),
            QStringLiteral("1 min"),
            QStringLiteral("2 min"),
            QStringLiteral("3 min"),
            QStringLiteral("5 min")};
}

std::int32_t DurationSeconds(int index, std::int32_t stored) {
    // The items from "1 min" on count minutes.
    constexpr int kFirstMinutes = 7;
    const QStringList items = Durations();
    // An index outside the list, such as the -1 from DurationIndex, gives the stored value back,
    // so a duration the list lacks is kept.
    if (index < 0 || index >= items.size())
        return stored;
    // "Until" is no number and parses as 0, so the first item stands for 0 seconds; "2 min" at
    // index 8 gives 2 * 60 = 120.
    const int number = items[index].section(QLatin1Char(' '), 0, 0).toInt();
    return index < kFirstMinutes ? number : number * 60;
}

// Searches by converting each item, so the two directions can't disagree: 120 gives 8, and 25,
// which no item has, gives -1.
int DurationIndex(std::int32_t seconds) {
    for (int i = 0; i < Durations().size(); ++i)
        if (DurationSeconds(i, -1) == seconds)
            return i;
    return -1;
}

} // namespace SetupEncodings
