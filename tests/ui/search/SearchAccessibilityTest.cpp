// The search panels as a screen reader reads them.
#include "AccessibleTree.h"
#include "search/CCalendar.h"
#include "search/CTimeSearchDlg.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

class SearchAccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override { AccessibleTree::Activate(); }
};

TEST_F(SearchAccessibilityTest, EveryControlOfBothPanelsHasAName) {
    const struct {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
    } kPanels[] = {
        {"Calendar", [] { return std::make_unique<CCalendar>(); }},
        {"Time Search Bar",
         [] {
             auto bar = std::make_unique<CTimeSearchDlg>();
             bar->SetCameraCount(16);
             return bar;
         }},
    };
    for (const auto& p : kPanels) {
        std::unique_ptr<QWidget> panel = p.make();
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(panel.get());
        EXPECT_EQ(iface->text(QAccessible::Name), QString::fromLatin1(p.name));
        EXPECT_FALSE(iface->text(QAccessible::Description).isEmpty()) << p.name;
        const QStringList faults = AccessibleTree::Unreadable(panel.get());
        EXPECT_TRUE(faults.isEmpty()) << p.name << ":\n" << faults.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(SearchAccessibilityTest, TheButtonsReadWhatTheyDo) {
    CCalendar calendar;
    calendar.show();
    for (const char* name : {"Previous Month", "Next Month"})
        EXPECT_NE(AccessibleTree::Find(&calendar, QAccessible::Button, QString::fromLatin1(name)), nullptr)
            << name;

    CTimeSearchDlg bar;
    bar.SetCameraCount(8);
    bar.show();
    EXPECT_NE(AccessibleTree::Find(&bar, QAccessible::Button, QStringLiteral("Select All")), nullptr);
    EXPECT_NE(AccessibleTree::Find(&bar, QAccessible::ScrollBar, QStringLiteral("Camera Rows")), nullptr);
    // A row button is a camera that is chosen or not.
    for (int camera = 1; camera <= 4; ++camera) {
        QAccessibleInterface* row =
            AccessibleTree::Find(&bar, QAccessible::CheckBox, QStringLiteral("Camera %1").arg(camera));
        ASSERT_NE(row, nullptr) << camera;
        EXPECT_TRUE(row->state().checkable);
        EXPECT_FALSE(row->state().checked);
    }
}

} // namespace
