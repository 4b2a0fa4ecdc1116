// The main window as a screen reader reads it: every control named, the buttons by their
// tooltips, the inputs by their captions, the divisions of the live layout, the tree items with
// what their icons show, the menu bar with the mode title, the status bar's panes.
#include "AccessibleTree.h"
#include "ClientTemplates.h"
#include "FakeCredentialStore.h"
#include "ServerListSeed.h"
#include "app/CMainDialog.h"
#include "app/CMainMenuBar.h"
#include "app/CMainStatusBar.h"
#include "app/CVideoAreaWidget.h"
#include "app/FixedText.h"
#include "app/MainMenu.h"
#include "app/ProgramFolder.h"
#include "connection/ServerListFile.h"
#include "controls/CMessageBox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using AccessibleTree::ChildNames;
using AccessibleTree::Find;
using AccessibleTree::Unreadable;

// A started main window with two listed recorders, message boxes answered No. It runs over the
// process's own shared state, as the program does: the video area reads its layout there.
class MainWindowAccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        AccessibleTree::Activate();
        ASSERT_TRUE(folder.isValid());
        ProgramFolder::SetForTests(folder.path());
        SeedServerList();
        CMessageBox::SetResponderForTests([](const QString&, const QString&) { return QMessageBox::No; });
        dialog = std::make_unique<CMainDialog>(Shared(), &keyring);
        ASSERT_TRUE(dialog->OnInitDialog());
        dialog->show();
        QCoreApplication::processEvents();
    }

    void TearDown() override {
        dialog.reset();
        CMessageBox::SetResponderForTests({});
        ProgramFolder::SetForTests(QString());
    }

    void SeedServerList() {
        ASSERT_TRUE(::SeedServerList({{"North Gate", 6100}, {"Warehouse", 6101}}, keyring));
    }

    // The display thread lays the divisions out in its own time: waits (with a hang guard).
    template <class Condition> bool WaitFor(Condition done) {
        QElapsedTimer guard;
        guard.start();
        while (!done() && guard.elapsed() < 20000) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        return done();
    }

    QAccessibleInterface* VideoArea() const {
        return QAccessible::queryAccessibleInterface(dialog->VideoArea());
    }

    QTemporaryDir folder;
    FakeCredentialStore keyring;
    std::unique_ptr<CMainDialog> dialog;
};

TEST_F(MainWindowAccessibilityTest, EveryControlHasANameAndAKnownRoleInEachMode) {
    const std::pair<ViewMode, const char*> kModes[] = {{ViewMode::Idle, "Idle"}, {ViewMode::Live, "Live"}};
    for (const auto& [mode, label] : kModes) {
        if (mode != ViewMode::Idle) {
            ASSERT_TRUE(dialog->SwitchMode(mode)) << label;
        }
        QCoreApplication::processEvents();
        const QStringList faults = Unreadable(dialog.get());
        EXPECT_TRUE(faults.isEmpty()) << label << ":\n" << faults.join(QLatin1Char('\n')).toStdString();
    }
    // The walk went all the way down, not just through the first level.
    EXPECT_GT(AccessibleTree::Walk(dialog.get()).size(), 100u);
}

TEST_F(MainWindowAccessibilityTest, ControlsAreFoundByTheNamesTheOperatorKnows) {
    const struct {
        QAccessible::Role role;
        const char* name;
        int controlId; // 0: not a template control
    } kCases[] = {
        {QAccessible::Window, "Ubo Remote", 0},
        {QAccessible::Button, "Live Mode", IDC_LIVE_MODE},
        {QAccessible::Button, "Search Mode", IDC_SEARCH_MODE},
        {QAccessible::Button, "Setup Mode", IDC_SETUP},
        {QAccessible::Button, "Shut Down", IDC_EXIT},
        {QAccessible::Button, "16 Divisions", IDC_DIVISION16},
        {QAccessible::Button, "Skip to The Beginning", IDC_PLAY_LEFT2},
        {QAccessible::Slider, "Speed", IDC_SPEED},
        {QAccessible::SpinBox, "Search Time", IDC_SEARCH_TIME},
        {QAccessible::Graphic, "Toolbar background", IDC_TOOLBAR_STRIP},
        {QAccessible::Tree, "Servers", 0},
        // The header is hidden, but AT-SPI still reports it as the tree's column header.
        {QAccessible::ColumnHeader, "Servers", 0},
        {QAccessible::TreeItem, "North Gate, disconnected", 0},
        {QAccessible::TreeItem, "Warehouse, disconnected", 0},
        {QAccessible::PageTab, "Server List", 0},
        {QAccessible::Button, "Add Server", 0},
        {QAccessible::Pane, "Video", 0},
        {QAccessible::StatusBar, "Status", 0},
    };
    for (const auto& c : kCases) {
        QAccessibleInterface* found = Find(dialog.get(), c.role, QString::fromUtf8(c.name));
        ASSERT_NE(found, nullptr) << c.name;
        if (c.controlId) {
            EXPECT_EQ(found->object(), dialog->Control(c.controlId)) << c.name;
        }
    }
    // The captions are the inputs' labels, as AT-SPI reports them.
    QAccessibleInterface* speed = QAccessible::queryAccessibleInterface(dialog->Control(IDC_SPEED));
    const auto labels = speed->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].first->object(), dialog->Control(IDC_SPEED_CAPTION));
}

TEST_F(MainWindowAccessibilityTest, PictureButtonsPressAndReportTheirLatch) {
    QAccessibleInterface* sixteen = QAccessible::queryAccessibleInterface(dialog->Control(IDC_DIVISION16));
    EXPECT_TRUE(sixteen->state().checkable);
    EXPECT_TRUE(sixteen->state().checked) << "16 divisions are laid out at start";
    ASSERT_TRUE(dialog->SwitchMode(ViewMode::Live));
    QAccessibleInterface* four = QAccessible::queryAccessibleInterface(dialog->Control(IDC_DIVISION4));
    EXPECT_FALSE(four->state().checked);
    ASSERT_TRUE(four->actionInterface());
    four->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(WaitFor([] { return Shared().liveDivisionCount.load() == 4; }));
    EXPECT_TRUE(four->state().checked);
    EXPECT_FALSE(sixteen->state().checked);
}

TEST_F(MainWindowAccessibilityTest, TheVideoAreaHasOneChildPerDivisionOfTheLiveLayout) {
    ASSERT_TRUE(dialog->SwitchMode(ViewMode::Live));
    const QRect area(dialog->VideoArea()->mapToGlobal(QPoint(0, 0)), dialog->VideoArea()->size());
    // From 16 down to 4, up to 9 and back to 16, so that divisions come and go both ways.
    const std::pair<int, int> kLayouts[] = {
        {0, 16}, {ID_VIEW_DIVISION4, 4}, {ID_VIEW_DIVISION9, 9}, {ID_VIEW_DIVISION16, 16}};
    for (const auto& [command, count] : kLayouts) {
        if (command)
            dialog->OnCommand(command);
        ASSERT_TRUE(WaitFor([count = count] { return Shared().liveDivisionCount.load() == count; })) << count;
        QAccessibleInterface* video = VideoArea();
        ASSERT_EQ(video->childCount(), count);
        QStringList expected;
        for (int i = 1; i <= count; ++i)
            expected << QStringLiteral("Division %1").arg(i);
        EXPECT_EQ(ChildNames(video, QAccessible::Graphic), expected) << count;

        QRect previous;
        for (int i = 0; i < count; ++i) {
            QAccessibleInterface* division = video->child(i);
            const QRect r = division->rect();
            EXPECT_TRUE(area.contains(r)) << count << " divisions, " << i << " lies outside the area";
            EXPECT_EQ(r.width(), area.width() / (count == 16 ? 4 : count == 9 ? 3 : 2)) << count << ", " << i;
            // Reading order: left to right, then down.
            if (i > 0) {
                EXPECT_TRUE(r.top() > previous.top() ||
                            (r.top() == previous.top() && r.left() > previous.left()))
                    << count << ", " << i;
            }
            previous = r;
            EXPECT_EQ(video->indexOfChild(division), i);
            EXPECT_EQ(video->childAt(r.center().x(), r.center().y()), division) << count << ", " << i;
            EXPECT_EQ(division->parent(), video);
            EXPECT_EQ(division->text(QAccessible::Description), QStringLiteral("No camera"));
        }
    }
}

TEST_F(MainWindowAccessibilityTest, MenuBarReadsTheModeTitleAndReachesEveryMenu) {
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(dialog->MenuBar());
    EXPECT_EQ(bar->role(), QAccessible::MenuBar);
    EXPECT_EQ(bar->text(QAccessible::Name), QStringLiteral("Ubo Remote"));
    const QStringList menus = {QStringLiteral("File"), QStringLiteral("View"), QStringLiteral("Tools"),
                               QStringLiteral("Window"), QStringLiteral("Help")};
    EXPECT_EQ(ChildNames(bar, QAccessible::MenuItem), menus);
    for (int i = 0; i < bar->childCount(); ++i) {
        // Each entry opens a popup that carries its entry's name.
        QAccessibleInterface* popup = bar->child(i)->child(0);
        ASSERT_NE(popup, nullptr) << i;
        EXPECT_EQ(popup->role(), QAccessible::PopupMenu);
        EXPECT_EQ(popup->text(QAccessible::Name), menus.value(i));
    }
    EXPECT_EQ(ChildNames(bar->child(2)->child(0), QAccessible::MenuItem),
              (QStringList{QStringLiteral("Live Mode"), QStringLiteral("Search Mode"),
                           QStringLiteral("Setup Mode")}));

    ASSERT_TRUE(dialog->SwitchMode(ViewMode::Live));
    EXPECT_EQ(bar->text(QAccessible::Name), ModeTitle(ViewMode::Live, Shared().ModelNumber()));
    EXPECT_TRUE(bar->text(QAccessible::Name).endsWith(QLatin1String("Live Mode")));
}

TEST_F(MainWindowAccessibilityTest, StatusPanesReadTheirTextsOrWhatTheyAre) {
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(dialog->StatusBar());
    ASSERT_EQ(status->childCount(), CMainStatusBar::kPaneCount);
    EXPECT_EQ(status->role(), QAccessible::StatusBar);
    const struct {
        int pane;
        QString text;
        QString name;
    } kCases[] = {
        {0, QStringLiteral("Warehouse:Connected"), QStringLiteral("Warehouse:Connected")},
        {1, QString(), QStringLiteral("Hint")},
        {1, QStringLiteral("Click Stop button to stop AVI recording."),
         QStringLiteral("Click Stop button to stop AVI recording.")},
        {0, QString(), QStringLiteral("Connection")},
        {2, QStringLiteral("01/02/2024  10:00:00"), QStringLiteral("01/02/2024  10:00:00")},
    };
    for (const auto& c : kCases) {
        dialog->StatusBar()->SetPaneText(c.pane, c.text);
        EXPECT_EQ(status->child(c.pane)->text(QAccessible::Name), c.name)
            << c.pane << " " << c.text.toStdString();
    }
}

} // namespace
