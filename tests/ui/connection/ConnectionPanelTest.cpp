/*
 * Exercises the recorder tree beside the video: its items, icons, selection, menus, drags and what
 * assistive tools read from it. The fixture joins a real recorder list, connection manager and
 * panel through one shared state, with fakes for the dialogs and the main window. Tests play the
 * connection thread by filling in an entry and then reporting the change to the manager, which
 * updates the state and brings the panel into line. Cameras are tied to screen divisions through
 * the shared channel table, and the icons are checked against it. The menu rules are tested on a
 * bare state without the fixture.
 */
#include "app/CVideoAreaWidget.h"
#include "app/DivisionModel.h"
#include "app/FixedText.h"
#include "connection/CConnectionManager.h"
#include "connection/CConnectionTabCtrl.h"
#include "connection/CDialogConnectionControl.h"
#include "connection/CServerList.h"
#include "connection/CTreeCtrlEx.h"
#include "connection/ConnectionMenus.h"
#include "connection/IConnectionHost.h"

#include <QAccessible>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using Panel = CDialogConnectionControl;

// Stands in for the user: the connection dialog is accepted at once with the next name from the
// list, and questions are answered with yes. Past the end of the list the name is empty, so a test
// that adds recorders sets the names and the index first.
struct FakeUi : IServerListUi {
    QStringList names;
    int next = 0;
    bool RunConnectionDialog(RecorderEntry& e, const RecorderSlots&, int) override {
        SetField(e.name, names.value(next));
        SetField(e.address, QStringLiteral("127.0.0.1"));
        // A port nothing listens on: a started login fails at once.
        SetField(e.port, QStringLiteral("1"));
        ++next;
        return true;
    }
    void ShowMessage(const QString&, const QString&) override {}
    bool Confirm(const QString&, const QString&) override { return true; }
};

// Stands in for the main window. Most calls do nothing; the two that matter to the panel make it
// sync again. The panel pointer is null until SetUp has built the panel and again once TearDown
// lets go of it, hence the checks.
struct FakeHost : IConnectionHost {
    SharedState& state;
    Panel* panel = nullptr;
    explicit FakeHost(SharedState& s) : state(s) {}
    void ReturnToLive() override {}
    void SetPendingDisconnectReason(int, const QString&) override {}
    void StopPlayback() override {}
    void StartPacingRedraw(int) override {}
    void ApplyActiveAccountGroup() override {}
    void FailLiveBackup() override {}
    void EnterIdle() override {}
    void LeaveFullScreen() override {}
    void DisableRecorderControls() override {}
    void RepaintVideo() override {}
    // As the main window does: the panel shows the active recorder.
    void MakeActive(RecorderEntry* entry) override {
        // The state is stored before the sync, so the panel sees the new active recorder when it
        // refreshes.
        state.activeRecorder = entry;
        if (panel)
            panel->Sync();
    }
    void ShowConnectionState(RecorderEntry*, bool) override {
        if (panel)
            panel->Sync();
    }
    void CloseLoginProgress() override {}
    void RestoreWindow() override {}
};

const WinRect kArea{0, 0, 800, 640}; // 16 divisions of 200 x 160

// Gives the middle of a division in the coordinates of the video area. Division 5 of the 16 is in
// the second column of the second row, from (200, 160) to (400, 320), so its middle is (300, 240).
WinPoint CentreOf(const SharedState& s, int division) {
    const WinRect r = s.divisions[division].rect.Load();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class ConnectionPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        state.ResetDivisions();
        // The divisions get their rectangles and count before any recorder connects, because newly
        // connected cameras are put into free divisions.
        LayoutDivisions(state, 16, kArea);
        state.liveDivisionCount = 16;
        ui.names = {QStringLiteral("Lobby"), QStringLiteral("Gone"), QStringLiteral("Warehouse")};
        list.Load(dir.path(), ServerRecordFormat::Current);
        // The recorders are added before the panel exists, so the panel has to build its first
        // tree from a list that is already filled and has a gap.
        ASSERT_EQ(list.AddServer(), 0);
        ASSERT_EQ(list.AddServer(), 1);
        ASSERT_EQ(list.AddServer(), 2);
        ASSERT_EQ(list.DeleteServer(1), 1); // leaves a gap at slot 1

        ConnectionPanelHooks hooks;
        hooks.statusText = [this](const QString& t) { status = t; };
        hooks.invalidateVideo = [this] { ++invalidated; };
        hooks.dragOver = [this](WinPoint p) { dragOver.push_back(p); };
        tabs = std::make_unique<CConnectionTabCtrl>(state, list, manager, hooks);
        panel = tabs->ServerPage();
        host.panel = panel;
        // Set after the panel is made, since the callback uses the panel pointer. From here on, a
        // change of the list refreshes the tree by itself.
        list.changed = [this] { panel->Sync(); };
        manager.SetTreeMarker(panel);
        tabs->resize(220, 480);
    }
    void TearDown() override {
        // Connections end first, while the panel can still be told about it. The three ways to
        // reach the panel (marker, list callback and host) are then cut before the tabs that own
        // it are destroyed.
        manager.EndAll();
        manager.SetTreeMarker(nullptr);
        list.changed = nullptr;
        host.panel = nullptr;
        tabs.reset();
    }

    // What the connection thread leaves behind after a login, then the change message.
    void Connected(int slot, int cameras) {
        RecorderEntry* e = list.Entry(slot);
        e->cameraCount = cameras;
        // A handle that is not zero and differs from slot to slot, as the entry would have after a
        // login.
        e->sdkHandle = 10 + slot;
        // The ordinal is the count before this recorder is added: the first one to connect gets 0
        // and the next gets 1.
        e->ordinal = state.connectedCount.load();
        state.connectedCount = state.connectedCount.load() + 1;
        manager.OnConnectionChanged(true, CConnectionManager::ItemOf(e));
    }
    // Sends just the message. Clearing the cameras and choosing another active recorder is left to
    // the manager, which is what the tests look at.
    void Disconnected(int slot) {
        manager.OnConnectionChanged(false, CConnectionManager::ItemOf(list.Entry(slot)));
    }

    QTreeWidgetItem* RecorderItem(int slot) { return panel->ItemOfSlot(slot); }

    QTemporaryDir dir;
    SharedState state;
    FakeUi ui;
    // Members are built in the order they are declared, so the state and the two fakes must stay
    // above the list and the manager that are given them.
    CServerList list{state, nullptr, ui};
    FakeHost host{state};
    CConnectionManager manager{state, host, nullptr};
    std::unique_ptr<CConnectionTabCtrl> tabs;
    Panel* panel = nullptr;
    QString status;
    int invalidated = 0;
    std::vector<WinPoint> dragOver;
};

TEST_F(ConnectionPanelTest, TreeListsTheRecordersAroundAGap) {
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Server List"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Audio"));
    QTreeWidgetItem* root = panel->Root();
    EXPECT_EQ(panel->Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(root->text(0), QStringLiteral("Servers"));
    EXPECT_EQ(Panel::IconOf(root), Panel::IconRoot);
    EXPECT_TRUE(root->isExpanded());
    // Two children for slots 0 and 2: the position in the tree is not the slot number, so slots
    // are looked up through the panel and the gap gives null.
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("Lobby"));
    EXPECT_EQ(root->child(1)->text(0), QStringLiteral("Warehouse"));
    EXPECT_EQ(RecorderItem(1), nullptr);
    EXPECT_EQ(Panel::EntryOf(RecorderItem(2)), list.Entry(2));
    EXPECT_EQ(Panel::IconOf(RecorderItem(2)), Panel::IconRecorder);

    // A recorder added into the gap takes its place in slot order.
    ui.names = {QStringLiteral("Annex")};
    // Starts the fake dialog's names over, so that the next recorder added is called Annex.
    ui.next = 0;
    // The new recorder takes the free slot 1 instead of slot 3. The list callback syncs the tree
    // at once, and the root item fetched earlier is still the same one.
    ASSERT_EQ(list.AddServer(), 1);
    ASSERT_EQ(root->childCount(), 3);
    EXPECT_EQ(root->child(1)->text(0), QStringLiteral("Annex"));

    // Selection reaches the status text and the shared state; the root clears both.
    panel->Tree()->setCurrentItem(RecorderItem(2));
    EXPECT_EQ(status, QStringLiteral("Warehouse:Disconnected"));
    EXPECT_EQ(state.selectedRecorder.load(), list.Entry(2));
    panel->Tree()->setCurrentItem(root);
    EXPECT_EQ(status, QString());
    EXPECT_EQ(state.selectedRecorder.load(), nullptr);

    // An accessibility tool selects an item through the selection model, not the current item.
    panel->Tree()->selectionModel()->select(panel->Tree()->indexFromItem(RecorderItem(0)),
                                            QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(state.selectedRecorder.load(), list.Entry(0));
}

TEST_F(ConnectionPanelTest, ConnectionChangesTheItemsAndIcons) {
    Connected(2, 4);
    QTreeWidgetItem* recorder = RecorderItem(2);
    ASSERT_EQ(recorder->childCount(), 4);
    EXPECT_EQ(panel->CameraItemCount(), 4);
    EXPECT_TRUE(recorder->isExpanded());
    EXPECT_EQ(recorder->child(3)->text(0), QStringLiteral("Camera 4"));
    EXPECT_EQ(Panel::IconOf(recorder), Panel::IconRecorderActive);
    // The new cameras took the free divisions, and their items say so.
    for (int c = 0; c < 4; ++c) {
        // The channel table has 16 places for each recorder slot, so camera c of slot 2 is at 32 +
        // c. With all divisions free, the four cameras take divisions 0 to 3.
        EXPECT_EQ(state.channels[2 * 16 + c].division.load(), c);
        EXPECT_EQ(Panel::IconOf(recorder->child(c)), Panel::IconCameraShown) << c;
    }

    // A second recorder becomes active; the first shows plain connected.
    Connected(0, 2);
    EXPECT_EQ(Panel::IconOf(RecorderItem(0)), Panel::IconRecorderActive);
    EXPECT_EQ(Panel::IconOf(recorder), Panel::IconRecorderConnected);
    // Four camera items of the first recorder and two of the second.
    EXPECT_EQ(panel->CameraItemCount(), 6);

    // Taking a camera out of its division marks its item as not shown.
    ClearSlot(state, 2 * 16 + 1, *panel);
    // Clearing the slot reports to the panel passed to it, so this icon changes without a sync
    // called by the test.
    EXPECT_EQ(Panel::IconOf(recorder->child(1)), Panel::IconCamera);

    Disconnected(0);
    EXPECT_EQ(RecorderItem(0)->childCount(), 0);
    EXPECT_EQ(Panel::IconOf(RecorderItem(0)), Panel::IconRecorder);
    // The count is of items, not of cameras on screen: the camera taken out of its division is
    // still among the four.
    EXPECT_EQ(panel->CameraItemCount(), 4);
    // The other connected recorder is active again.
    EXPECT_EQ(state.activeRecorder.load(), list.Entry(2));
    EXPECT_EQ(Panel::IconOf(recorder), Panel::IconRecorderActive);
}

TEST_F(ConnectionPanelTest, ScreenReadersReadWhatTheIconsShowWithEachItem) {
    Connected(2, 4);
    Connected(0, 2);
    ClearSlot(state, 2 * 16 + 1, *panel);
    // The accessible rows exist once the tree has been laid out, so it must be shown first.
    tabs->show();
    QCoreApplication::processEvents(); // the tree lays its rows out in the event loop
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(panel->Tree());
    ASSERT_EQ(tree->role(), QAccessible::Tree);
    QStringList items;
    // The tree's accessible children can also be cells of other kinds, such as headers, so they
    // are filtered by role.
    for (int i = 0; i < tree->childCount(); ++i)
        if (QAccessibleInterface* item = tree->child(i); item->role() == QAccessible::TreeItem)
            items << item->text(QAccessible::Name);
    // Items come in slot order, not in the order of connecting. Lobby connected last and is the
    // active one, and the second Warehouse camera lost its division, so its name has no state
    // added.
    const QStringList expected = {QStringLiteral("Servers"),
                                  QStringLiteral("Lobby, connected, active"),
                                  QStringLiteral("Camera 1, shown"),
                                  QStringLiteral("Camera 2, shown"),
                                  QStringLiteral("Warehouse, connected"),
                                  QStringLiteral("Camera 1, shown"),
                                  QStringLiteral("Camera 2"),
                                  QStringLiteral("Camera 3, shown"),
                                  QStringLiteral("Camera 4, shown")};
    EXPECT_EQ(items.join(QLatin1Char('|')).toStdString(), expected.join(QLatin1Char('|')).toStdString());

    Disconnected(0);
    // Read from the item itself, so no new layout is needed after the change.
    EXPECT_EQ(RecorderItem(0)->data(0, Qt::AccessibleTextRole).toString(),
              QStringLiteral("Lobby, disconnected"));
}

TEST_F(ConnectionPanelTest, DivisionsTellScreenReadersWhichCameraTheyShow) {
    Connected(2, 4);
    ClearSlot(state, 2 * 16 + 1, *panel);
    // The widget works on the same shared state, so the later changes to the layout show in its
    // accessible children without building it again.
    CVideoAreaWidget area(nullptr, state);
    QAccessibleInterface* video = QAccessible::queryAccessibleInterface(&area);
    ASSERT_EQ(video->childCount(), 16);
    // Division 1 is empty because its camera was just cleared, and division 4 because the recorder
    // has four cameras, which took divisions 0 to 3.
    const char* kShown[] = {"Camera 1, Warehouse", "No camera", "Camera 3, Warehouse", "Camera 4, Warehouse",
                            "No camera"};
    for (int d = 0; d < 5; ++d)
        EXPECT_EQ(video->child(d)->text(QAccessible::Description), QString::fromLatin1(kShown[d])) << d;
    // Second column, second row: the last two numbers are width and height, not the right and
    // bottom edges.
    EXPECT_EQ(video->child(5)->rect(), QRect(200, 160, 200, 160));

    // Zoomed in on one division, the only child is the zoomed one.
    LayoutDivisions(state, 1, kArea);
    state.liveDivisionCount = 1;
    // Division 2 holds the third camera. While zoomed, the single child is named by its place on
    // screen, Division 1, but described by the camera of the zoomed division.
    state.liveZoomedDivision = 2;
    ASSERT_EQ(video->childCount(), 1);
    EXPECT_EQ(video->child(0)->text(QAccessible::Name), QStringLiteral("Division 1"));
    EXPECT_EQ(video->child(0)->text(QAccessible::Description), QStringLiteral("Camera 3, Warehouse"));
    EXPECT_EQ(video->child(0)->rect(), QRect(0, 0, 800, 640));
}

TEST_F(ConnectionPanelTest, SetCameraItemStateMapsStatesToIcons) {
    QTreeWidgetItem* item = RecorderItem(0);
    // The state number alone picks the icon, so a recorder's item serves for the camera states
    // too. State 3 ends up with the same icon as 7.
    const struct {
        int state;
        int icon;
    } kCases[] = {{0, Panel::IconCamera},
                  {1, Panel::IconCameraShown},
                  {6, Panel::IconRecorderActive},
                  {7, Panel::IconRecorderConnected},
                  {3, Panel::IconRecorderConnected}};
    for (const auto& c : kCases) {
        panel->SetCameraItemState(item, c.state);
        EXPECT_EQ(Panel::IconOf(item), c.icon) << c.state;
    }
}

TEST(ConnectionMenus, GreyingByViewAndRecorder) {
    SharedState s;
    s.ResetDivisions();
    RecorderEntry idle{}, on{}, active{}, groupThree{}, retrying{};
    idle.slot = 0;
    retrying.slot = 4;
    // Retrying is kept by slot in the shared state, not in the entry, so the flag must match the
    // slot set above.
    s.retrying[4] = 1;
    on.slot = 1, on.connected = 1, on.cameraCount = 4, on.accountGroup = 1;
    active.slot = 2, active.connected = 1, active.cameraCount = 4, active.accountGroup = 1;
    groupThree.slot = 3, groupThree.connected = 1, groupThree.cameraCount = 4, groupThree.accountGroup = 3;
    // The active recorder is known through its own pointer and is not put into the recorder table.
    // The root's menu therefore depends on this one entry for having a connection.
    s.recorders[1] = &on;
    s.activeRecorder = &active;
    // Slot 1, camera 2 is channel 18. This one shown camera is what makes the menu of `on` differ
    // from that of `active`, which has none.
    s.channels[1 * 16 + 2].division = 7; // a camera of `on` is shown

    struct Case {
        ViewMode mode;
        const RecorderEntry* entry;
        const char* menu; // nullptr: no menu
        QString enabled;  // ids of the enabled entries, in order
        const char* name;
    };
    // A null entry stands for the tree's root. `on` and `groupThree` are both connected with four
    // cameras and differ in slot and account group, so the group is what denies the second one a
    // menu in search.
    const Case kCases[] = {
        {ViewMode::Live, nullptr, "RootNodeMenu", "32789 32806", "root with a connection"},
        {ViewMode::Live, &idle, "Connection", "32783 32779 32788", "not connected"},
        {ViewMode::Idle, &retrying, "Connection", "32783 32778 32779 32788", "being connected again"},
        {ViewMode::Idle, &on, "Connection", "32834 32778 32797", "connected, camera shown"},
        {ViewMode::Live, &active, "Connection", "32778", "active, nothing shown"},
        {ViewMode::Search, &on, "SearchConnectionMenu", "32807", "search, other recorder"},
        {ViewMode::Search, &active, nullptr, "", "search, already active"},
        {ViewMode::Search, &groupThree, nullptr, "", "search, group 3"},
        {ViewMode::Search, &idle, nullptr, "", "search, no cameras"},
        {ViewMode::RemoteSetup, &on, "SearchConnectionMenu", "32807", "setup, group 1"},
        {ViewMode::FullScreen, &on, nullptr, "", "full screen"},
    };
    for (const Case& c : kCases) {
        const auto menu = ConnectionMenuFor(c.mode, c.entry, s);
        if (!c.menu) {
            EXPECT_FALSE(menu) << c.name;
            continue;
        }
        ASSERT_TRUE(menu) << c.name;
        EXPECT_EQ(menu->name, QString::fromLatin1(c.menu)) << c.name;
        // The ids are joined in menu order, so a moved entry fails the test just as a wrongly
        // greyed one does.
        QStringList enabled;
        for (const MenuItemSpec& item : menu->items)
            if (item.enabled)
                enabled << QString::number(item.id);
        EXPECT_EQ(enabled.join(QLatin1Char(' ')), c.enabled) << c.name;
    }

    // The greyed entries read differently from the enabled ones.
    EXPECT_EQ(ConnectionMenuFor(ViewMode::Live, &on, s)->items.back().text, QStringLiteral("Disable All"));
    // The two texts differ by the capital A alone, so the letter case carries the difference
    // between enabled and greyed here.
    EXPECT_EQ(ConnectionMenuFor(ViewMode::Live, &active, s)->items.back().text,
              QStringLiteral("Disable all"));
    s.recorders[1] = nullptr;
    const auto root = ConnectionMenuFor(ViewMode::Live, nullptr, s);
    // With the table entry gone the root has nothing to disconnect, although `active` is still set
    // as the active recorder: the table counts, not that pointer.
    EXPECT_FALSE(root->items[1].enabled);
    EXPECT_EQ(root->items[1].text, QStringLiteral("Disconnect all"));
    // "Disconnect all" also ends the trying again of a lost connection.
    s.recorders[4] = &retrying;
    // The retry flag of slot 4 was set from the start and did not enable the entry in the menu
    // above. It counts once the recorder itself is in the table.
    EXPECT_TRUE(ConnectionMenuFor(ViewMode::Idle, nullptr, s)->items[1].enabled);
}

TEST_F(ConnectionPanelTest, DragRecorderAndCameraOntoDivisions) {
    // Dragging is allowed in the live view, so the mode is set before anything else.
    state.SetMode(ViewMode::Live);
    Connected(2, 4);
    // The recorder is selected before its cameras are taken off the screen, which gives the drag
    // below four cameras without a division.
    panel->Tree()->setCurrentItem(RecorderItem(2));
    panel->DisableAll();
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(state.channels[2 * 16 + c].division.load(), -1);
        EXPECT_EQ(Panel::IconOf(RecorderItem(2)->child(c)), Panel::IconCamera);
    }
    const int invalidatedBefore = invalidated;

    CTreeCtrlEx* tree = panel->Tree();
    const WinPoint target = CentreOf(state, 5);
    const QPoint start(target.x - 50, target.y);
    tree->BeginDrag(RecorderItem(2), start);
    ASSERT_TRUE(tree->IsDragging());
    ASSERT_NE(tree->DragImage(), nullptr);
    tree->DragMove(QPoint(target.x, target.y));
    // One move gives one call of the hook; beginning the drag gives none.
    ASSERT_EQ(dragOver.size(), 1u);
    EXPECT_EQ(dragOver[0].x, target.x);
    tree->EndDrag(QPoint(target.x, target.y));
    EXPECT_FALSE(tree->IsDragging());
    EXPECT_EQ(tree->DragImage(), nullptr);
    for (int c = 0; c < 4; ++c) {
        // A dropped recorder fills divisions from the target onwards, camera by camera: 5, 6, 7
        // and 8.
        EXPECT_EQ(state.channels[2 * 16 + c].division.load(), 5 + c) << c;
        EXPECT_EQ(Panel::IconOf(RecorderItem(2)->child(c)), Panel::IconCameraShown) << c;
    }
    EXPECT_GT(invalidated, invalidatedBefore);

    // One camera dropped on division 12 leaves its old one.
    panel->Drop(RecorderItem(2)->child(1), [&] {
        // The lambda is called on the spot, just to turn the division's middle into the point type
        // that Drop takes.
        const WinPoint p = CentreOf(state, 12);
        return QPoint(p.x, p.y);
    }());
    // This camera was in division 6 after the first drop (5 + 1). It moves instead of being shown
    // twice, so division 6 must be free afterwards.
    EXPECT_EQ(state.channels[2 * 16 + 1].division.load(), 12);
    EXPECT_EQ(state.divisions[6].assigned.load(), 0);
}

TEST_F(ConnectionPanelTest, NoDragOfTheRootOrOutsideLive) {
    state.SetMode(ViewMode::Live);
    Connected(2, 4);
    CTreeCtrlEx* tree = panel->Tree();
    // The recorder is connected and the view is live, so the item being the root is what stops
    // this drag.
    tree->BeginDrag(panel->Root(), QPoint(10, 10));
    EXPECT_FALSE(tree->IsDragging());
    // A recorder that is not connected does not drag.
    tree->BeginDrag(RecorderItem(0), QPoint(10, 10));
    EXPECT_FALSE(tree->IsDragging());

    state.SetMode(ViewMode::Search);
    // This recorder is connected, so here it is the view that prevents the drag. No drag image may
    // be left behind either.
    tree->BeginDrag(RecorderItem(2), QPoint(10, 10));
    EXPECT_FALSE(tree->IsDragging());
    EXPECT_EQ(tree->DragImage(), nullptr);
}

TEST_F(ConnectionPanelTest, DisconnectingTheDraggedRecorderEndsTheDrag) {
    state.SetMode(ViewMode::Live);
    Connected(2, 4);
    CTreeCtrlEx* tree = panel->Tree();
    tree->BeginDrag(RecorderItem(2)->child(0), QPoint(10, 10));
    ASSERT_TRUE(tree->IsDragging());
    // Disconnecting removes the camera items, including the one being dragged. The drag has to end
    // with it, or it would go on holding an item that no longer exists.
    Disconnected(2);
    EXPECT_FALSE(tree->IsDragging());
    tree->EndDrag(QPoint(10, 10)); // nothing left to drop
    // Disconnecting freed the camera's division, and the late EndDrag must not give it a new one.
    EXPECT_EQ(state.channels[2 * 16].division.load(), -1);
}

TEST_F(ConnectionPanelTest, DoubleClickConnectsOnlyInLiveOrIdle) {
    QTreeWidgetItem* item = RecorderItem(0);
    for (ViewMode mode : {ViewMode::Search, ViewMode::RemoteSetup}) {
        state.SetMode(mode);
        // The signal is emitted directly instead of clicking twice, and its handler runs before
        // emit returns, so the result can be checked on the next line.
        emit panel->Tree()->itemDoubleClicked(item, 0);
        EXPECT_EQ(manager.Server(0), nullptr);
    }
    state.SetMode(ViewMode::Idle);
    emit panel->Tree()->itemDoubleClicked(item, 0);
    // A connection object exists as soon as the login is started, whatever becomes of it. TearDown
    // ends it through EndAll.
    EXPECT_NE(manager.Server(0), nullptr);
}

} // namespace
