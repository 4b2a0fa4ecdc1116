// The drop-down list of check items with its "All" box, by mouse and by keyboard.
#include "controls/CCheckComboBox.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class CheckComboBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        list = new CCheckComboBox(&window);
        all = new QCheckBox(QStringLiteral("All"), &window);
        all->move(120, 0);
        list->SetItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
        list->BindAllBox(all);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    std::vector<bool> Marks() const {
        std::vector<bool> marks;
        for (int i = 0; i < list->count(); ++i)
            marks.push_back(list->IsChecked(i));
        return marks;
    }

    void ClickItem(int row) {
        QAbstractItemView* view = list->view();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(row, 0)).center());
    }

    QWidget window;
    CCheckComboBox* list = nullptr;
    QCheckBox* all = nullptr;
};

TEST_F(CheckComboBoxTest, ClicksInTheOpenListToggleItemsAndKeepItOpen) {
    QSignalSpy changes(list, &CCheckComboBox::checkChanged);
    list->showPopup();
    ASSERT_TRUE(list->view()->isVisible());
    ClickItem(1);
    ClickItem(3);
    ClickItem(3);
    ClickItem(0);
    EXPECT_TRUE(list->view()->isVisible());
    EXPECT_EQ(Marks(), (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(changes.count(), 4);
    // The release of the press that opened the list (it began outside the list) marks nothing.
    QTest::mouseRelease(list->view()->viewport(), Qt::LeftButton, {},
                        list->view()->visualRect(list->view()->model()->index(2, 0)).center());
    EXPECT_FALSE(list->IsChecked(2));
    EXPECT_TRUE(list->view()->isVisible());
    QTest::keyClick(list->view(), Qt::Key_Escape);
    EXPECT_FALSE(list->view()->isVisible());
    EXPECT_EQ(Marks(), (std::vector<bool>{true, true, false, false}));
}

TEST_F(CheckComboBoxTest, SpaceTogglesTheCurrentItemInTheClosedBoxAndInTheOpenList) {
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentIndex(), 1);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_FALSE(list->view()->isVisible());
    EXPECT_EQ(Marks(), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(list->accessibleDescription(), QStringLiteral("checked"));
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(Marks(), (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(list->accessibleDescription(), QStringLiteral("not checked"));

    QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(list->view()->isVisible());
    QTest::keyClick(list->view(), Qt::Key_Down);
    QTest::keyClick(list->view(), Qt::Key_Space);
    EXPECT_TRUE(list->view()->isVisible());
    EXPECT_EQ(Marks(), (std::vector<bool>{false, false, true, false}));
    // Return closes the list on the item it reached, which becomes the current one.
    QTest::keyClick(list->view(), Qt::Key_Return);
    EXPECT_FALSE(list->view()->isVisible());
    EXPECT_EQ(list->currentIndex(), 2);
    EXPECT_EQ(Marks(), (std::vector<bool>{false, false, true, false}));
}

TEST_F(CheckComboBoxTest, AllChecksOrClearsEveryItemAndShowsWhetherEveryItemIs) {
    EXPECT_FALSE(all->isChecked());
    QTest::mouseClick(all, Qt::LeftButton);
    EXPECT_EQ(Marks(), (std::vector<bool>(4, true)));
    EXPECT_TRUE(all->isChecked());
    list->Toggle(2);
    EXPECT_FALSE(all->isChecked());
    QTest::mouseClick(all, Qt::LeftButton);
    EXPECT_EQ(Marks(), (std::vector<bool>(4, true)));
    QTest::mouseClick(all, Qt::LeftButton);
    EXPECT_EQ(Marks(), (std::vector<bool>(4, false)));
    EXPECT_FALSE(all->isChecked());
    for (int i = 0; i < 4; ++i)
        list->SetChecked(i, true);
    EXPECT_TRUE(all->isChecked());
    // New items start cleared.
    list->SetItems({QStringLiteral("1"), QStringLiteral("2")});
    EXPECT_EQ(Marks(), (std::vector<bool>(2, false)));
    EXPECT_FALSE(all->isChecked());
}

TEST_F(CheckComboBoxTest, ScreenReadersReadEachItemsMark) {
    QAccessible::setActive(true);
    list->SetChecked(1, true);
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->role(), QAccessible::ComboBox);
    QAccessibleInterface* items = QAccessible::queryAccessibleInterface(list->view());
    ASSERT_NE(items, nullptr);
    int checkable = 0;
    std::vector<bool> checked;
    for (int i = 0; i < items->childCount(); ++i) {
        QAccessibleInterface* item = items->child(i);
        if (!item || item->role() != QAccessible::ListItem)
            continue;
        checkable += item->state().checkable ? 1 : 0;
        checked.push_back(item->state().checked);
    }
    EXPECT_EQ(checkable, 4);
    EXPECT_EQ(checked, (std::vector<bool>{false, true, false, false}));
}

} // namespace
