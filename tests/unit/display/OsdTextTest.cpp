#include "display/OsdText.h"

#include <gtest/gtest.h>

namespace {

TEST(OsdText, FormatsResolutionAndDayFirstDateTime) {
    EXPECT_EQ(OsdText::Resolution(704, 576), QStringLiteral("704x576"));
    EXPECT_EQ(OsdText::Resolution(352, 240), QStringLiteral("352x240"));
    _sDVR_DTIME t{};
    t.year = 2024;
    t.month = 3;
    t.day = 7;
    t.hour = 9;
    t.minute = 5;
    t.second = 0;
    EXPECT_EQ(OsdText::DateTime(t), QStringLiteral("07-03-2024 09:05:00"));
}

// Recorder times at the edges of their fields: the text keeps its fixed length, whatever they hold.
TEST(OsdText, DateTimeOfEdgeAndUnsetFields) {
    struct Case {
        int day, month, year, hour, minute, second;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, "00-00-0000 00:00:00"},
        {31, 12, 9999, 23, 59, 59, "31-12-9999 23:59:59"},
        {1, 1, 10000, 0, 0, 0, "01-01-10000 00:00:0"},
        {99, 100, 2024, 1, 2, 3, "99-100-2024 01:02:0"},
        {255, 255, 65535, 255, 255, 255, "255-255-65535 255:2"},
    };
    for (const Case& c : cases) {
        _sDVR_DTIME t{};
        t.day = static_cast<uint8_t>(c.day);
        t.month = static_cast<uint8_t>(c.month);
        t.year = static_cast<uint16_t>(c.year);
        t.hour = static_cast<uint8_t>(c.hour);
        t.minute = static_cast<uint8_t>(c.minute);
        t.second = static_cast<uint8_t>(c.second);
        EXPECT_EQ(OsdText::DateTime(t), QString::fromLatin1(c.text));
    }
}

struct PlaceCase {
    const char* name;
    OsdSwitches switches;
    std::vector<std::pair<QString, QPoint>> expected;
};

TEST(OsdText, PlacesEachSwitchedOnTextInItsCorner) {
    OsdBlock block;
    block.label = QStringLiteral("Server:North Gate");
    block.title = QStringLiteral("Door");
    block.resolution = QStringLiteral("352x288");
    block.dateTime = QStringLiteral("07-03-2024 09:05:00");
    block.division = QRect(200, 100, 212, 161); // right edge 412, bottom edge 261

    const PlaceCase cases[] = {
        {"name", {true, false, false, false}, {{block.title, {200, 100}}}},
        {"resolution", {false, false, true, false}, {{block.resolution, {352, 100}}}},
        {"server", {false, false, false, true}, {{block.label, {200, 241}}}},
        {"date", {false, true, false, false}, {{block.dateTime, {200, 221}}}},
        {"none", {false, false, false, false}, {}},
    };
    for (const PlaceCase& c : cases) {
        const auto placed = OsdText::Layout(block, c.switches);
        ASSERT_EQ(placed.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            EXPECT_EQ(placed[i].text, c.expected[i].first) << c.name;
            EXPECT_EQ(placed[i].topLeft, c.expected[i].second) << c.name;
        }
    }
}

TEST(OsdText, CovertIsWrittenWhateverTheSwitchesSay) {
    OsdBlock block;
    block.division = QRect(0, 0, 200, 100);
    block.covert = true;
    const auto placed = OsdText::Layout(block, {false, false, false, false});
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].text, QStringLiteral("COVERT"));
    EXPECT_EQ(placed[0].topLeft, QPoint(70, 50));
}

TEST(OsdText, TextsAreCutToTheirFields) {
    OsdBlock block;
    block.title = QString(40, QLatin1Char('t'));
    block.label = QString(60, QLatin1Char('l'));
    block.division = QRect(0, 0, 300, 200);
    const auto placed = OsdText::Layout(block, {true, false, false, true});
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].text.size(), 14);
    EXPECT_EQ(placed[1].text.size(), 38);
}

} // namespace
