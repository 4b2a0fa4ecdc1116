#include "controls/CGroupFrame.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A frame at (10, 10, 100, 60) with one control inside it, one sticking out and one outside.
class GroupFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent.resize(300, 200);
        frame = new CGroupFrame(QStringLiteral("PTZ"), &parent);
        frame->setGeometry(10, 10, 100, 60);
        inside = new QPushButton(&parent);
        inside->setGeometry(20, 30, 30, 20);
        straddling = new QPushButton(&parent);
        straddling->setGeometry(90, 30, 40, 20);
        outside = new QPushButton(&parent);
        outside->setGeometry(200, 100, 30, 20);
        parent.show();
    }

    QWidget parent;
    CGroupFrame* frame = nullptr;
    QPushButton* inside = nullptr;
    QPushButton* straddling = nullptr;
    QPushButton* outside = nullptr;
};

TEST_F(GroupFrameTest, ControlsInsideFollowEnablingAndShowing) {
    EXPECT_EQ(frame->Contents(), QList<QWidget*>{inside});
    frame->setEnabled(false);
    EXPECT_FALSE(inside->isEnabled());
    EXPECT_TRUE(straddling->isEnabled());
    EXPECT_TRUE(outside->isEnabled());
    frame->setEnabled(true);
    EXPECT_TRUE(inside->isEnabled());

    frame->hide();
    EXPECT_FALSE(inside->isVisible());
    EXPECT_TRUE(straddling->isVisible());
    frame->show();
    EXPECT_TRUE(inside->isVisible());
}

TEST_F(GroupFrameTest, ShowContentsKeepsTheFrameAsItWas) {
    frame->ShowContents(false);
    EXPECT_FALSE(inside->isVisible());
    EXPECT_TRUE(frame->isVisible());
    frame->ShowContents(true);
    EXPECT_TRUE(inside->isVisible());

    frame->hide();
    frame->ShowContents(true);
    EXPECT_TRUE(inside->isVisible());
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(GroupFrameTest, MovingTheFrameCarriesTheControlsInside) {
    frame->move(40, 50);
    EXPECT_EQ(inside->pos(), QPoint(50, 70));
    EXPECT_EQ(straddling->pos(), QPoint(90, 30));
    EXPECT_EQ(outside->pos(), QPoint(200, 100));
    frame->resize(120, 60);
    EXPECT_EQ(inside->pos(), QPoint(50, 70)) << "a change of size alone moves nothing";

    // A hidden frame gets no move notice; MoveTo carries its controls all the same.
    frame->hide();
    frame->MoveTo(QPoint(10, 10));
    EXPECT_EQ(frame->pos(), QPoint(10, 10));
    EXPECT_EQ(inside->pos(), QPoint(20, 30));
    frame->show();
    frame->MoveTo(QPoint(20, 10));
    EXPECT_EQ(inside->pos(), QPoint(30, 30)) << "moved once, not twice";
}

TEST_F(GroupFrameTest, AParentDisabledAndEnabledAgainLeavesADisabledControlDisabled) {
    inside->setEnabled(false);
    parent.setEnabled(false);
    parent.setEnabled(true);
    EXPECT_FALSE(inside->isEnabled());
    EXPECT_TRUE(frame->isEnabled());
}

TEST_F(GroupFrameTest, PaintHookRunsAfterThePaint) {
    int painted = 0;
    frame->SetPaintHook([&painted] { ++painted; });
    frame->grab();
    EXPECT_GE(painted, 1);
}

} // namespace
