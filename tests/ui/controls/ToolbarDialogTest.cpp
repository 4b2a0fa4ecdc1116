#include "ClientToolbars.h"
#include "controls/CFloatToolbarDlg.h"
#include "controls/CSmartToolbar.h"
#include "controls/CToolbarDialog.h"
#include "controls/ConnectionToolbar.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using K = ControlKind;
// A panel like the connection panel: one tree filling it.
constexpr ControlTemplate kControls[] = {
    {1270, K::TreeView, "", 0, 0, 105, 216},
};
constexpr DialogTemplate kPanel = {134, "", 105, 216, "MS Shell Dlg", 8, kControls};

class Panel : public CToolbarDialog {
public:
    Panel() : CToolbarDialog(kPanel, nullptr, IDR_CONNECTION_TOOLBAR, DockHidden) {}
    std::vector<int> commands;

protected:
    bool OnInitDialog() override {
        if (!CToolbarDialog::OnInitDialog())
            return false;
        ApplyDockSide(DockTop);
        return true;
    }
    int OnToolbarCommand(int command) override {
        commands.push_back(command);
        return 0;
    }
};

class ToolbarDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        bar = panel.Toolbar();
        tree = panel.Get<QTreeWidget>(1270);
        ASSERT_NE(bar, nullptr);
        ownSize = TemplateBuilder::DialogSize(kPanel);
        treeHome = TemplateBuilder::ToPixels(0, 0, 105, 216).topLeft();
    }

    void DragTo(QPoint from, QPoint to) {
        panel.SendToolbarMessage(WM_TOOLBAR_DRAG_BEGIN, 0, &from);
        panel.SendToolbarMessage(WM_TOOLBAR_DRAG_MOVE, 0, &to);
        panel.SendToolbarMessage(WM_TOOLBAR_DROP, 0, &to);
    }

    QToolButton* ButtonFor(int command) {
        return qobject_cast<QToolButton*>(bar->widgetForAction(bar->Action(command)));
    }

    Panel panel;
    CSmartToolbar* bar = nullptr;
    QTreeWidget* tree = nullptr;
    QSize ownSize;
    QPoint treeHome;
};

TEST_F(ToolbarDialogTest, ButtonsComeFromTheResourceWithTheFourthASeparator) {
    const int expected[] = {ID_SERVER_ADD, ID_SERVER_EDIT, ID_SERVER_DELETE, ID_SERVER_CONNECT,
                            ID_SERVER_DISCONNECT};
    const char* tips[] = {"Add Server", "Edit Server", "Delete Server", "Connect to Server",
                          "Disconnect Server(s)"};
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(bar->Action(expected[i]), nullptr) << expected[i];
        EXPECT_EQ(bar->Action(expected[i])->toolTip(), QString::fromLatin1(tips[i]));
        EXPECT_FALSE(bar->Action(expected[i])->icon().isNull());
    }
    EXPECT_EQ(bar->Action(ID_SERVER_PROPERTIES), nullptr);
    auto* gap = bar->findChild<QWidget*>(QStringLiteral("separator"));
    ASSERT_NE(gap, nullptr);
    EXPECT_EQ(gap->width(), 5);
    EXPECT_LT(ButtonFor(ID_SERVER_DELETE)->x(), gap->x());
    EXPECT_GT(ButtonFor(ID_SERVER_CONNECT)->x(), gap->x());
}

// The bar lets go of a removed entry's button only at a deferred deletion, which never comes when
// the entry is replaced while the program starts (inside an event, before the event loop runs):
// the button stayed behind, hidden and nameless, among the bar's children that screen readers
// list. The fixture above processes events, which hides that; this bar processes none.
TEST(SmartToolbarTest, MakingASeparatorLeavesNoButtonOfTheReplacedEntry) {
    CSmartToolbar bar(nullptr, nullptr);
    ASSERT_TRUE(bar.LoadToolbar(IDR_CONNECTION_TOOLBAR));
    const QList<QAction*> before = bar.actions();
    bar.MakeSeparator(CToolbarDialog::kSeparatorIndex, CToolbarDialog::kSeparatorWidth);
    ASSERT_EQ(bar.Action(ID_SERVER_PROPERTIES), nullptr);
    int buttons = 0;
    for (QToolButton* button : bar.findChildren<QToolButton*>()) {
        // Qt's own extension button stands for no entry.
        if (!button->defaultAction())
            continue;
        ++buttons;
        EXPECT_TRUE(bar.actions().contains(button->defaultAction()))
            << button->defaultAction()->toolTip().toStdString();
    }
    EXPECT_EQ(buttons, 5);
    EXPECT_EQ(before.size(), bar.actions().size()) << "the separator took the entry's place";
}

TEST_F(ToolbarDialogTest, DockedAtTopTheControlsMoveBelowTheBarAndThePanelGrows) {
    const int h = bar->sizeHint().height();
    EXPECT_EQ(panel.DockSide(), DockTop);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry(), QRect(0, 0, panel.width(), h));
    EXPECT_EQ(tree->pos(), treeHome + QPoint(0, h));
    EXPECT_EQ(panel.size(), ownSize + QSize(0, h));
}

TEST_F(ToolbarDialogTest, DropTwentyPixelsBelowTheTopDocksAtTheTopWhateverTheX) {
    panel.ApplyDockSide(DockLeft);
    for (int x : {5, 80, panel.width() - 5}) {
        DragTo(QPoint(60, 150), QPoint(x, 20));
        EXPECT_EQ(panel.DockSide(), DockTop) << x;
        EXPECT_TRUE(panel.TrackingRectangle().isEmpty()) << "the outline goes with the drop";
    }
}

TEST_F(ToolbarDialogTest, DockingLeftPutsTheBarUprightAndShiftsTheControlsRight) {
    DragTo(QPoint(60, 10), QPoint(10, panel.height() / 2));
    EXPECT_EQ(panel.DockSide(), DockLeft);
    EXPECT_EQ(bar->orientation(), Qt::Vertical);
    const int w = bar->sizeHint().width();
    EXPECT_EQ(tree->pos(), treeHome + QPoint(w, 0));
    EXPECT_EQ(panel.size(), ownSize + QSize(w, 0));
    EXPECT_EQ(bar->geometry(), QRect(0, 0, w, panel.height()));

    DragTo(QPoint(10, 100), QPoint(panel.width() - 5, panel.height() / 2));
    EXPECT_EQ(panel.DockSide(), DockRight);
    EXPECT_EQ(tree->pos(), treeHome);
    EXPECT_EQ(bar->x(), panel.width() - w);
}

TEST_F(ToolbarDialogTest, TrackingShowsWhereTheBarWouldGo) {
    const QPoint top(40, 10);
    panel.SendToolbarMessage(WM_TOOLBAR_DRAG_BEGIN, 0, &top);
    EXPECT_EQ(panel.PendingSide(), DockTop);
    EXPECT_EQ(panel.TrackingRectangle(), QRect(top, bar->LargestSize()));
    const QPoint middle(panel.width() / 2, panel.height() / 2);
    panel.SendToolbarMessage(WM_TOOLBAR_DRAG_MOVE, 0, &middle);
    EXPECT_EQ(panel.PendingSide(), DockFloating);
    EXPECT_EQ(panel.TrackingRectangle().topLeft(), middle);
    EXPECT_EQ(panel.DockSide(), DockTop) << "nothing moves before the drop";
}

TEST_F(ToolbarDialogTest, DropInTheMiddleFloatsAndClosingTheWindowHidesTheBar) {
    const QPoint middle(panel.width() / 2, panel.height() / 2);
    DragTo(QPoint(40, 10), middle);
    EXPECT_EQ(panel.DockSide(), DockFloating);
    CFloatToolbarDlg* floating = panel.FloatingWindow();
    EXPECT_TRUE(floating->isVisible());
    EXPECT_EQ(floating->windowTitle(), QStringLiteral("Toolbar"));
    EXPECT_EQ(bar->parentWidget(), floating);
    EXPECT_EQ(floating->pos(), panel.mapToGlobal(middle));
    EXPECT_EQ(tree->pos(), treeHome) << "no bar in the panel";
    EXPECT_EQ(panel.size(), ownSize);

    // A command of the floating bar still reaches the panel.
    bar->Action(ID_SERVER_ADD)->trigger();
    EXPECT_EQ(panel.commands, std::vector<int>{ID_SERVER_ADD});

    floating->close();
    EXPECT_FALSE(floating->isVisible());
    EXPECT_EQ(panel.DockSide(), DockHidden);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->parentWidget(), &panel);
    EXPECT_EQ(tree->pos(), treeHome);
    EXPECT_EQ(panel.size(), ownSize);
}

TEST_F(ToolbarDialogTest, DraggingTheBarByItsBackgroundWithTheMouse) {
    const QPoint gripper(3, bar->height() / 2);
    const QPoint middle =
        bar->mapFromGlobal(panel.mapToGlobal(QPoint(panel.width() / 2, panel.height() / 2)));
    QTest::mousePress(bar, Qt::LeftButton, {}, gripper);
    QTest::mouseMove(bar, middle);
    EXPECT_EQ(panel.PendingSide(), DockFloating);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, middle);
    EXPECT_EQ(panel.DockSide(), DockFloating);

    // Back by the floating window's caption: the window hides and the panel follows the pointer.
    CFloatToolbarDlg* floating = panel.FloatingWindow();
    QTest::mousePress(floating, Qt::LeftButton, {}, floating->CaptionRect().center() - QPoint(10, 0));
    EXPECT_FALSE(floating->isVisible());
    EXPECT_TRUE(floating->IsDragging());
    QTest::mouseMove(&panel, QPoint(50, panel.height() - 10));
    EXPECT_EQ(panel.PendingSide(), DockBottom);
    QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(50, panel.height() - 10));
    EXPECT_FALSE(floating->IsDragging());
    EXPECT_EQ(panel.DockSide(), DockBottom);
    EXPECT_EQ(bar->parentWidget(), &panel);
    EXPECT_EQ(bar->y(), panel.height() - bar->height());
}

TEST_F(ToolbarDialogTest, ClickingAButtonCallsTheCommandAndNotADrag) {
    QTest::mouseClick(ButtonFor(ID_SERVER_CONNECT), Qt::LeftButton);
    EXPECT_EQ(panel.commands, std::vector<int>{ID_SERVER_CONNECT});
    EXPECT_EQ(panel.DockSide(), DockTop);
}

TEST_F(ToolbarDialogTest, UpdateToolbarSetsTheButtonsByTheSelection) {
    SharedState state;
    RecorderEntry entry{};
    entry.connected = 1;
    state.selectedRecorder = &entry;
    state.connectedCount = 1;
    UpdateToolbar(*bar, ViewMode::Live, state);
    EXPECT_TRUE(bar->IsButtonEnabled(ID_SERVER_ADD));
    EXPECT_FALSE(bar->IsButtonEnabled(ID_SERVER_EDIT));
    EXPECT_TRUE(bar->IsButtonEnabled(ID_SERVER_DISCONNECT));
    UpdateToolbar(*bar, ViewMode::Search, state);
    EXPECT_FALSE(bar->isEnabled());
    UpdateToolbar(*bar, ViewMode::FullScreen, state);
    EXPECT_FALSE(bar->isEnabled()) << "full screen leaves everything as it was";
    UpdateToolbar(*bar, ViewMode::Live, state);
    EXPECT_TRUE(bar->isEnabled());
}

} // namespace
