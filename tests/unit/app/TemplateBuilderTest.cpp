/*
 * Checks how dialog units turn into pixels, including rounding and adjacency, and which font
 * family stands in for a requested face.
 */
#include "dialogs/TemplateBuilder.h"

#include <gtest/gtest.h>

namespace {

TEST(DialogUnitsTest, ConversionRoundsHalfUpAndKeepsNeighboursApart) {
    EXPECT_EQ(TemplateBuilder::ToPixelsX(686), 1029);
    EXPECT_EQ(TemplateBuilder::ToPixelsY(442), 718);
    EXPECT_EQ(TemplateBuilder::ToPixelsX(117), 176); // 175.5
    EXPECT_EQ(TemplateBuilder::ToPixelsY(36), 59);   // 58.5

    // Two controls side by side in units stay side by side in pixels.
    const QRect a = TemplateBuilder::ToPixels(7, 6, 24, 22);
    const QRect b = TemplateBuilder::ToPixels(31, 6, 24, 22);
    // a starts at 10.5, rounded to 11, and is 36 wide, so it ends at 47; b starts at 46.5, also
    // rounded to 47.
    EXPECT_EQ(a.left() + a.width(), b.left());
    EXPECT_EQ(a.height(), 36);
}

TEST(DialogUnitsTest, WindowsFacesMapToLiberationSans) {
    EXPECT_EQ(TemplateBuilder::FontFamily("MS Shell Dlg"), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(TemplateBuilder::FontFamily("Arial"), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(TemplateBuilder::FontFamily("DejaVu Sans Mono"), QStringLiteral("DejaVu Sans Mono"));
}

} // namespace
