#include "ClientArtwork.h"
#include "controls/CHoverButton.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A strip whose four frames are told apart by colour, on a shown parent.
class HoverButtonTest : public ::testing::Test {
protected:
    static constexpr int kFrameWidth = 20;
    static constexpr int kFrameHeight = 16;
    inline static const QColor kFrameColours[4] = {Qt::red, Qt::gray, Qt::green, Qt::blue};

    void SetUp() override {
        parent.resize(200, 100);
        QPixmap strip(kFrameWidth * 4, kFrameHeight);
        QPainter painter(&strip);
        for (int f = 0; f < 4; ++f)
            painter.fillRect(f * kFrameWidth, 0, kFrameWidth, kFrameHeight, kFrameColours[f]);
        painter.end();
        background = new QLabel(&parent);
        background->setGeometry(0, 0, 200, 100);
        button = new CHoverButton(&parent);
        button->setGeometry(30, 40, 50, 50);
        button->setFocusPolicy(Qt::TabFocus);
        button->SetStrip(strip);
        other = new QWidget(&parent);
        other->setGeometry(150, 0, 40, 40);
        other->setFocusPolicy(Qt::StrongFocus);
        parent.show();
        QApplication::setActiveWindow(&parent);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
        // The active window hands the focus to the first control that takes it; the focus would
        // show the button pressed.
        other->setFocus();
        // An earlier test may have left the pointer where this button now is.
        Leave();
    }

    QColor Shown() {
        const QImage image = button->grab().toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }

    void Enter() {
        QEnterEvent enter(QPointF(5, 5), QPointF(35, 45), button->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(button, &enter);
    }
    void Leave() {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
    }

    QWidget parent;
    QLabel* background = nullptr;
    CHoverButton* button = nullptr;
    QWidget* other = nullptr;
};

TEST_F(HoverButtonTest, TakesTheSizeOfOneFrameWithoutMovingAndGoesAboveItsSiblings) {
    EXPECT_EQ(button->geometry(), QRect(30, 40, kFrameWidth, kFrameHeight));
    background->raise();
    button->SetStrip(button->grab()); // any strip will do: the point is the z-order
    EXPECT_EQ(parent.children().last(), button);
}

TEST_F(HoverButtonTest, LoadsTheMainWindowStripsAtTheirSizes) {
    const std::tuple<int, QSize> strips[] = {
        {IDB_STRIP_EXIT, {38, 38}},    {IDB_STRIP_DIVISION1, {28, 38}},  {IDB_STRIP_PLAY_STOP, {31, 31}},
        {IDB_STRIP_REFRESH, {32, 32}}, {IDB_STRIP_MONTH_NEXT, {20, 18}},
    };
    for (const auto& [id, frame] : strips) {
        CHoverButton b;
        ASSERT_TRUE(b.LoadStripBitmap(id)) << id;
        EXPECT_EQ(b.FrameSize(), frame) << id;
        EXPECT_EQ(b.size(), frame) << id;
    }
    CHoverButton missing;
    EXPECT_FALSE(missing.LoadStripBitmap(1));
}

TEST_F(HoverButtonTest, LightsUpUnderThePointerAndGoesBackWhenItLeaves) {
    EXPECT_EQ(Shown(), kFrameColours[CHoverButton::FrameNormal]);
    QTest::mouseMove(button, QPoint(5, 5));
    Enter();
    EXPECT_TRUE(button->IsHovered());
    EXPECT_EQ(Shown(), kFrameColours[CHoverButton::FrameHover]);
    Leave();
    EXPECT_FALSE(button->IsHovered());
    EXPECT_EQ(Shown(), kFrameColours[CHoverButton::FrameNormal]);
}

TEST_F(HoverButtonTest, ReleaseOutsideTheButtonStillSendsTheClick) {
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Shown(), kFrameColours[CHoverButton::FramePressed]);
    QTest::mouseMove(button, QPoint(120, 5));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(120, 5));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_FALSE(button->isDown());
    EXPECT_FALSE(button->IsLatched()) << "a click never latches by itself";

    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicked.count(), 2);
    QTest::mouseClick(button, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicked.count(), 2) << "only the left button clicks";
}

TEST_F(HoverButtonTest, DisabledButtonShowsItsFrameAndSendsNothing) {
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    button->setEnabled(false);
    EXPECT_EQ(Shown(), kFrameColours[CHoverButton::FrameDisabled]);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicked.count(), 0);
}

TEST_F(HoverButtonTest, LatchedKeepsThePressedLookUnderThePointerAndWhenDisabled) {
    button->Latch();
    EXPECT_TRUE(button->isChecked());
    Enter();
    EXPECT_EQ(Shown(), kFrameColours[CHoverButton::FramePressed]);
    button->setEnabled(false);
    EXPECT_EQ(Shown(), kFrameColours[CHoverButton::FramePressed]);
    button->setEnabled(true);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(button->IsLatched()) << "a click does not unlatch either";
    button->Unlatch();
    Leave();
    EXPECT_EQ(Shown(), kFrameColours[CHoverButton::FrameNormal]);
}

TEST_F(HoverButtonTest, KeyboardFocusShowsItPressed) {
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    EXPECT_EQ(Shown(), kFrameColours[CHoverButton::FramePressed]);
    other->setFocus();
    EXPECT_EQ(Shown(), kFrameColours[CHoverButton::FrameNormal]);
}

TEST_F(HoverButtonTest, ToolTipTextIsSetOnlyForATextAndWhileActive) {
    button->SetToolTipText(QString());
    EXPECT_TRUE(button->toolTip().isEmpty());
    button->SetToolTipText(QStringLiteral("&16 Divisions"), true);
    EXPECT_EQ(button->toolTip(), QStringLiteral("16 Divisions")) << "mnemonic marks are not shown";
    button->SetToolTipText(QStringLiteral("Backup && Restore"), true);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Backup & Restore"));
    button->SetToolTipText(QStringLiteral("&16 Divisions"), false);
    EXPECT_TRUE(button->toolTip().isEmpty());
}

TEST_F(HoverButtonTest, ScreenReadersReadTheToolTipAsItsNameUnlessOneWasSet) {
    button->setText(QStringLiteral("Livemode"));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Livemode"))
        << "its text until a tooltip is set";
    const struct {
        const char* set;     // an accessible name set by hand before the tooltip, or nullptr
        const char* toolTip; // the tooltip text given
        bool active;
        const char* name; // what a screen reader reads then
    } kCases[] = {
        {nullptr, "&Live Mode", true, "Live Mode"},
        {nullptr, "S&etup Mode", false, "Setup Mode"}, // an inactive tooltip still names it
        {nullptr, "", true, "Setup Mode"},             // an empty text changes nothing
        {"Mode: live", "&Search Mode", true, "Mode: live"},
        {nullptr, "&Full Screen", true, "Mode: live"},
    };
    for (const auto& c : kCases) {
        if (c.set)
            button->setAccessibleName(QString::fromUtf8(c.set));
        button->SetToolTipText(QString::fromUtf8(c.toolTip), c.active);
        EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(c.name)) << c.toolTip;
    }
}

TEST_F(HoverButtonTest, ScreenReadersSeeTheLatchAndCanPressIt) {
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
    EXPECT_TRUE(iface->state().checkable);
    EXPECT_FALSE(iface->state().checked);
    button->Latch();
    EXPECT_TRUE(iface->state().checked);
    ASSERT_NE(iface->actionInterface(), nullptr);
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(button->IsLatched()) << "a press is a command; the owner decides about the latch";
    button->setEnabled(false);
    EXPECT_FALSE(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(HoverButtonTest, ShowsTheHandCursor) {
    EXPECT_FALSE(button->cursor().pixmap().isNull());
    EXPECT_EQ(button->cursor().hotSpot(), QPoint(10, 2));
}

} // namespace
