// Selecting cells with the mouse, as the motion area and the schedule grid do.
#include "setup/CellGrid.h"

#include <gtest/gtest.h>

namespace {

TEST(CellGrid, ADragGivesTheRectangleTheStartCellsNewState) {
    CellGrid g(16, 16);
    ASSERT_TRUE(g.Press(5, 5));
    g.DragTo(2, 7);
    g.Release();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(g.Selected(x, y), x >= 2 && x <= 5 && y >= 5 && y <= 7) << x << "," << y;
    // Pressing a selected cell clears it, and the drag clears what it covers.
    g.Press(2, 7);
    g.DragTo(3, 6);
    g.Release();
    EXPECT_FALSE(g.Selected(2, 6));
    EXPECT_FALSE(g.Selected(3, 7));
    EXPECT_TRUE(g.Selected(4, 6));
}

TEST(CellGrid, APointIsHeldToTheGridAndANegativeOneIsNoCell) {
    // A control of 200 pixels has 12 cells of 16 pixels and 8 pixels left over.
    const struct {
        int coordinate, expected;
    } kCases[] = {{0, 0}, {15, 0}, {16, 1}, {191, 11}, {192, 11}, {199, 11}, {250, 11}, {-1, -1}};
    for (const auto& c : kCases)
        EXPECT_EQ(CellGrid::CellOf(c.coordinate, 16, 12), c.expected) << c.coordinate;
    CellGrid g(12, 12);
    EXPECT_FALSE(g.Press(-1, 3));
    EXPECT_FALSE(g.Press(12, 3));
    ASSERT_TRUE(g.Press(10, 10));
    EXPECT_FALSE(g.DragTo(-1, 11));
    EXPECT_TRUE(g.DragTo(40, 40)); // held to the last cell
    EXPECT_TRUE(g.Selected(11, 11));
}

} // namespace
