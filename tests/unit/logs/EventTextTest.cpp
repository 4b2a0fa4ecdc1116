// The log viewer's descriptions of recorder log entries.
#include "logs/EventText.h"

#include <gtest/gtest.h>

namespace {

TEST(EventTextTest, EachKindCodeAndSubCodeHasItsText) {
    const struct {
        std::uint16_t kind;
        int camera;
        std::uint16_t code, subCode;
        const char* text;
    } cases[] = {
        // Recorder events ignore the sub-code, except the setup part that changed.
        {1, 0, 0x0004, 0x1234, "Network Log On"},
        {1, 0, 0x0040, 0, "Abnormal Shundown Detected"},
        {1, 0, 0x0200, 0x0004, "Camera Config Change"},
        {1, 0, 0x0200, 0x0200, "System Config Change"},
        {1, 0, 0x0800, 0, "Video Signal Out"},
        {2, 5, 0x0002, 0, "Legancy Disk Format"},
        {2, 0, 0x0080, 0, "Delete Data"},
        // Camera texts count the camera from 0, as the entry holds it.
        {4, 2, 0x0004, 0, "2CH : Alarm In Start"},
        {4, 15, 0x0002, 0, "15CH : Alarm Out Stop"},
        {8, 0, 0x0008, 0, "0CH : Motion Detection Off"},
        {16, 3, 0x0001, 0x0008, "3CH : Record Schedule Start"},
        {16, 1, 0x0002, 0x0002, "1CH : Record Alarm Stop"},
        {16, 7, 0x8000, 0x00FF, "7CH : Record continue"},
        {32, 9, 0x0002, 0, "9CH : Schedule Time Off"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EventText(c.kind, c.camera, c.code, c.subCode), QString::fromLatin1(c.text))
            << "kind " << c.kind << " code " << c.code << " sub-code " << c.subCode;
}

TEST(EventTextTest, WhatTheTableDoesNotDescribeIsEmpty) {
    const struct {
        std::uint16_t kind, code, subCode;
    } cases[] = {
        {1, 0x0200, 0x0100}, // a setup part the table does not name
        {1, 0x000C, 0},      // two codes at once
        {3, 0x0004, 0},      // two kinds at once
        {64, 0x0001, 0},     // no such kind
        {16, 0x0001, 0x0003}, {16, 0x0004, 0x0001}, {8, 0x0001, 0}, {0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(EventText(c.kind, 1, c.code, c.subCode).isEmpty())
            << "kind " << c.kind << " code " << c.code << " sub-code " << c.subCode;
}

} // namespace
