// The rules of the client's controls that need no window: the hover button's frame choice, the
// number box's reading of a value, the group frame's idea of inside, off-screen drawing.
#include "controls/CGroupFrame.h"
#include "controls/CHoverButton.h"
#include "controls/CNumberEdit.h"
#include "controls/COffscreenDC.h"

#include <gtest/gtest.h>

namespace {

struct FrameCase {
    bool latched, focused, pressed, enabled, hover;
    CHoverButton::Frame expected;
};

TEST(HoverButtonFrame, FirstRuleThatHoldsWins) {
    using F = CHoverButton;
    // The rows show the order of the rules: latched beats disabled, disabled beats hover, and
    // pressed beats hover. Focus alone already gives the pressed frame.
    const FrameCase cases[] = {
        // latched, focused, pressed, enabled, hover
        {false, false, false, true, false, F::FrameNormal},
        {false, false, false, true, true, F::FrameHover},
        {false, false, false, false, false, F::FrameDisabled},
        {false, false, false, false, true, F::FrameDisabled},
        {false, false, true, true, true, F::FramePressed},
        {false, true, false, true, false, F::FramePressed},
        // A latched button looks pressed whatever the pointer does, and also when disabled.
        {true, false, false, true, true, F::FramePressed},
        {true, false, false, false, false, F::FramePressed},
        {true, false, false, false, true, F::FramePressed},
    };
    for (const FrameCase& c : cases)
        EXPECT_EQ(CHoverButton::FrameFor(c.latched, c.focused, c.pressed, c.enabled, c.hover), c.expected)
            << "latched " << c.latched << " focused " << c.focused << " pressed " << c.pressed << " enabled "
            << c.enabled << " hover " << c.hover;
}

TEST(NumberEditValue, ReadsTheLeadingDecimalNumberAsTheCLibraryDoes) {
    // Blanks and a sign may lead, reading stops at the first character that is no digit, and text
    // without a leading number gives 0. 99999999999 does not fit an int and is held at 2147483647.
    const std::pair<const char*, int> cases[] = {
        {"250", 250}, {"", 0},   {"abc", 0}, {"12ab", 12}, {" 7", 7},
        {"-5", -5},   {"+9", 9}, {"007", 7}, {"0", 0},     {"99999999999", 2147483647},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(CNumberEdit::DecimalValue(QString::fromLatin1(text)), value) << text;
}

TEST(NumberEditValue, OnlyOneToFourArePasswordDigits) {
    for (char c : std::string("1234"))
        EXPECT_TRUE(CNumberEdit::IsPasswordDigit(QLatin1Char(c))) << c;
    for (char c : std::string("05 9a-"))
        EXPECT_FALSE(CNumberEdit::IsPasswordDigit(QLatin1Char(c))) << c;
}

TEST(GroupFrameInside, BothCornersMustLieInTheFrame) {
    // QRect counts the last pixel as inside, so the frame covers x 10 to 109 and y 10 to 59. The
    // rectangle that starts at 100 and is 20 wide ends at 119 and sticks out; the frame itself
    // passes, so edges count as inside.
    const QRect frame(10, 10, 100, 50);
    EXPECT_TRUE(CGroupFrame::Contains(frame, QRect(20, 20, 10, 10)));
    EXPECT_TRUE(CGroupFrame::Contains(frame, frame));
    EXPECT_FALSE(CGroupFrame::Contains(frame, QRect(100, 20, 20, 10))) << "sticks out on the right";
    EXPECT_FALSE(CGroupFrame::Contains(frame, QRect(0, 0, 200, 200))) << "covers the frame";
    EXPECT_FALSE(CGroupFrame::Contains(frame, QRect(5, 20, 10, 10))) << "starts left of it";
}

TEST(OffscreenDC, DrawsInTargetCoordinatesAndCopiesOnlyTheClipOnce) {
    QImage target(40, 30, QImage::Format_RGB32);
    target.fill(Qt::white);
    {
        // The off-screen object is declared after the painter and so is destroyed before it, and
        // both are gone before the final pixels are read.
        QPainter painter(&target);
        // The clip covers x 10 to 29 and y 5 to 14, so the checks at (29, 14) and (30, 14) sit on
        // either side of its right edge.
        COffscreenDC offscreen(painter, QRect(10, 5, 20, 10));
        // The whole target in target coordinates; only the clip box may change.
        offscreen.Painter().fillRect(QRect(0, 0, 40, 30), Qt::red);
        // Blue goes over the red at the clip's top left corner; finding it at (10, 5) of the
        // target shows that the drawing was not shifted by the clip's origin.
        offscreen.Painter().fillRect(QRect(10, 5, 2, 2), Qt::blue);
        EXPECT_EQ(target.pixelColor(15, 10), QColor(Qt::white))
            << "nothing reaches the target before the copy";
        offscreen.Flush();
        offscreen.Flush();
    }
    EXPECT_EQ(target.pixelColor(10, 5), QColor(Qt::blue));
    EXPECT_EQ(target.pixelColor(29, 14), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(9, 5), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(30, 14), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(15, 15), QColor(Qt::white));
}

} // namespace
