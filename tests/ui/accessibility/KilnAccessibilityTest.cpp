// kiln's window as a screen reader reads it.
#include "AccessibleTree.h"
#include "CBurnDialog.h"
#include "KilnFolder.h"
#include "KilnTemplates.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(KilnAccessibility, TheWindowAndEveryControlAreNamed) {
    AccessibleTree::Activate();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    KilnFolder::SetForTests(folder.path());
    {
        // Shown without running the event loop, so the burn it posts itself never starts.
        CBurnDialog dialog;
        dialog.show();
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&dialog);
        EXPECT_EQ(window->role(), QAccessible::Dialog);
        EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Kiln"));
        const QStringList faults = AccessibleTree::Unreadable(&dialog);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();

        const std::pair<QAccessible::Role, const char*> kControls[] = {{QAccessible::EditableText, "Log"},
                                                                       {QAccessible::ProgressBar, "Progress"},
                                                                       {QAccessible::Button, "OK"},
                                                                       {QAccessible::Button, "Abort"}};
        for (const auto& [role, name] : kControls)
            EXPECT_NE(AccessibleTree::Find(&dialog, role, QString::fromUtf8(name)), nullptr) << name;
    }
    KilnFolder::SetForTests({});
}

} // namespace
