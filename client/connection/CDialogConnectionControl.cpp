/*
 * Keeps a tree of recorders and their cameras in step with the shared state, and turns the
 * operator's clicks, drags, menu and toolbar choices into calls on the server list, the connection
 * manager and the division functions. Sync compares the items with the slots' entries and camera
 * nodes by pointer, rebuilds those that differ and refreshes texts and icons. Selecting an item
 * stores the shared selected recorder, which the drag check reads, while commands take their
 * recorder from the tree's current item. Recorder items hold a bare pointer to their entry, so
 * Sync has to run when entries or nodes change, before the items are used again.
 */
#include "connection/CDialogConnectionControl.h"
#include "controls/WaitCursor.h"

#include "ClientArtwork.h"
#include "ClientBitmaps.h"
#include "ClientStrings.h"
#include "ClientTemplates.h"
#include "ClientToolbars.h"
#include "app/CMainMenuBar.h"
#include "app/DivisionModel.h"
#include "app/FixedText.h"
#include "connection/CConnectionManager.h"
#include "connection/CServerList.h"
#include "connection/CTreeCtrlEx.h"
#include "connection/ConnectionMenus.h"
#include "controls/CSmartToolbar.h"
#include "controls/ConnectionToolbar.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <algorithm>

namespace {
// Indexed by the icon constants, as m_icons is, so the order here has to match theirs.
constexpr int kIconResources[CDialogConnectionControl::IconCount] = {
    IDI_TREE_ROOT,   IDI_TREE_RECORDER,      IDI_TREE_RECORDER_CONNECTED,  IDI_TREE_CAMERA_SHOWN,
    IDI_TREE_CAMERA, IDI_TREE_CAMERA_COVERT, IDI_TREE_RECORDER_CONNECTING, IDI_TREE_RECORDER_ACTIVE};

bool LiveOrIdle(ViewMode m) {
    return m == ViewMode::Live || m == ViewMode::Idle;
}
} // namespace

// The tree is made later, in OnInitDialog, which is why resizeEvent and SelectedEntry test m_tree
// first.
CDialogConnectionControl::CDialogConnectionControl(SharedState& state, CServerList& servers,
                                                   CConnectionManager& connections,
                                                   ConnectionPanelHooks hooks, QWidget* parent)
    : CToolbarDialog(kConnectionControlTemplate, parent, IDR_CONNECTION_TOOLBAR, DockHidden), m_state(state),
      m_servers(servers), m_connections(connections), m_hooks(std::move(hooks)) {}

CDialogConnectionControl::~CDialogConnectionControl() {
    // The tree outlives this part of the page by a moment; it must not call back into it.
    if (m_tree) {
        // This ends only the signals; the callbacks below are plain function members that captured
        // this panel, so each has to be emptied by itself.
        m_tree->disconnect(this);
        m_tree->CancelDrag();
        m_tree->canDrag = nullptr;
        m_tree->dragMoved = nullptr;
        m_tree->dropped = nullptr;
        m_tree->contextMenuAt = nullptr;
    }
}

// The tree has to be a CTreeCtrlEx, since OnInitDialog fetches it by that type and sets its drag
// and menu callbacks.
QWidget* CDialogConnectionControl::CreateControl(const ControlTemplate& control, QWidget* parent) {
    if (control.id == IDC_CONNECTION_TREE)
        return new CTreeCtrlEx(parent);
    return CToolbarDialog::CreateControl(control, parent);
}

bool CDialogConnectionControl::OnInitDialog() {
    if (!CToolbarDialog::OnInitDialog())
        return false;
    m_tree = Get<CTreeCtrlEx>(IDC_CONNECTION_TREE);
    if (!m_tree)
        return false;
    m_tree->setObjectName(QStringLiteral("connectionTree"));
    m_tree->setIconSize(QSize(16, 16));
    // The header is hidden, yet AT-SPI reports it as the column header of every item; Qt's
    // default label would read "1".
    m_tree->setHeaderLabel(m_tree->accessibleName());
    for (int i = 0; i < IconCount; ++i)
        m_icons[i] = ClientBitmaps::LoadIcon(kIconResources[i]);

    // Running count of the camera items in the tree: SyncCameras adds to it, RemoveItem takes
    // away.
    m_cameraItems = 0;
    m_root = new QTreeWidgetItem(m_tree, QStringList(QStringLiteral("Servers")));
    m_root->setData(0, kKindRole, RootItem);
    SetIcon(m_root, IconRoot);
    Sync();
    m_root->setExpanded(true);

    // The dragged item is not looked at: what counts is the recorder SelectRecorder stored, which
    // must be connected, and the mode, which must be Live.
    m_tree->canDrag = [this](QTreeWidgetItem*) {
        const RecorderEntry* selected = m_state.selectedRecorder.load();
        return selected && selected->connected && m_state.Mode() == ViewMode::Live;
    };
    m_tree->dragMoved = [this](QPoint p) {
        if (m_hooks.dragOver)
            m_hooks.dragOver({p.x(), p.y()});
    };
    m_tree->dropped = [this](QTreeWidgetItem* item, QPoint p) { Drop(item, p); };
    m_tree->contextMenuAt = [this](QTreeWidgetItem* item, QPoint p) { ShowContextMenu(item, p); };
    // The new current item can be null; EntryOf then gives no entry and the selection is cleared.
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { OnCurrentItemChanged(item); });
    // Automation selects an item without making it current (an accessibility tool's select
    // action); the panel acts on the current item, so the selected one becomes it.
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] {
        // The test against the current item ends the round trip, as setCurrentItem can change the
        // selection and raise this signal again.
        const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
        if (selected.size() == 1 && selected.front() != m_tree->currentItem())
            m_tree->setCurrentItem(selected.front());
    });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (!LiveOrIdle(m_state.Mode()) || KindOf(item) == RootItem)
            return;
        // Connect reads the recorder from the current item, so this comes first. A double click on
        // a camera connects the recorder above it.
        m_tree->setCurrentItem(item);
        Connect();
    });

    ApplyDockSide(DockTop);
    UpdateToolbarState();
    return true;
}

void CDialogConnectionControl::resizeEvent(QResizeEvent* e) {
    CToolbarDialog::resizeEvent(e);
    // The tree fills what the toolbar leaves of the page.
    if (m_tree)
        m_tree->setGeometry(QRect(ControlOffset(), size() - Enlargement()));
}

// Sets icon, tooltip and spoken text together. The spoken text is built from the item's text, so
// that has to be set before, as Sync does; a recorder "Gate" that is active reads "Gate,
// connected, active".
void CDialogConnectionControl::SetIcon(QTreeWidgetItem* item, int icon) {
    item->setIcon(0, m_icons[icon]);
    item->setData(0, kIconRole, icon);
    item->setToolTip(0, icon == IconRecorderRetrying
                            ? QStringLiteral("Connection lost: trying to connect again")
                            : QString());
    // The icon is how the tree shows a recorder's connection and a camera's division; screen
    // readers get the same in words.
    item->setData(0, Qt::AccessibleTextRole, AccessibleItemText(item->text(0), icon));
}

QString CDialogConnectionControl::AccessibleItemText(const QString& text, int icon) {
    switch (icon) {
    case IconRecorder:
        return text + QStringLiteral(", disconnected");
    case IconRecorderConnected:
        return text + QStringLiteral(", connected");
    case IconRecorderActive:
        return text + QStringLiteral(", connected, active");
    case IconRecorderRetrying:
        return text + QStringLiteral(", connection lost, trying again");
    case IconCameraShown:
        return text + QStringLiteral(", shown");
    // The root and a camera in no division are read by their text alone.
    default:
        return text;
    }
}

int CDialogConnectionControl::IconOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, kIconRole).toInt() : -1;
}

// A null item counts as the root, so callers find neither recorder nor camera in it and need no
// check of their own.
CDialogConnectionControl::ItemKind CDialogConnectionControl::KindOf(const QTreeWidgetItem* item) {
    return item ? static_cast<ItemKind>(item->data(0, kKindRole).toInt()) : RootItem;
}

// A camera item carries no entry and asks its parent, so a command on a camera reaches its
// recorder. The root and null give null.
RecorderEntry* CDialogConnectionControl::EntryOf(const QTreeWidgetItem* item) {
    switch (KindOf(item)) {
    case RecorderItem:
        return reinterpret_cast<RecorderEntry*>(item->data(0, kDataRole).value<quintptr>());
    case CameraItem:
        return EntryOf(item->parent());
    default:
        return nullptr;
    }
}

QTreeWidgetItem* CDialogConnectionControl::ItemOfEntry(const RecorderEntry* entry) const {
    for (QTreeWidgetItem* item : m_recorderItems)
        if (item && entry && EntryOf(item) == entry)
            return item;
    return nullptr;
}

// Deletes an item with its children, first dropping what still points to them: the drag under way
// and the right-clicked item. The caller clears its own pointer, as Sync does in m_recorderItems.
void CDialogConnectionControl::RemoveItem(QTreeWidgetItem* item) {
    if (!item)
        return;
    if (QTreeWidgetItem* dragged = m_tree->DragItem();
        dragged && (dragged == item || dragged->parent() == item))
        m_tree->CancelDrag();
    if (m_rightClicked == item || (m_rightClicked && m_rightClicked->parent() == item))
        m_rightClicked = nullptr;
    // Counted before the delete, which takes the children along: a recorder item with 4 cameras
    // lowers the count by 4.
    if (KindOf(item) == CameraItem)
        --m_cameraItems;
    else
        m_cameraItems -= item->childCount();
    delete item;
}

// Items that still fit are kept rather than rebuilt, so the operator's selection and folding of
// them survive. Does nothing until the root exists.
void CDialogConnectionControl::Sync() {
    if (!m_root)
        return;
    for (int slot = 0; slot < kMaxRecorders; ++slot) {
        RecorderEntry* entry = m_servers.Entry(slot);
        QTreeWidgetItem*& item = m_recorderItems[slot];
        // Covers both an entry that is gone and another one in the same slot. The comparison reads
        // only the pointer stored in the item and does not follow it.
        if (item && EntryOf(item) != entry) {
            RemoveItem(item);
            item = nullptr;
        }
        if (!entry)
            continue;
        if (!item) {
            // Recorder items keep the order of their slots.
            int index = 0;
            // Empty slots have no item, so the place is the number of items in lower slots: with
            // slots 0 and 2 in the tree, slot 3 goes to index 2.
            for (int earlier = 0; earlier < slot; ++earlier)
                index += m_recorderItems[earlier] ? 1 : 0;
            item = new QTreeWidgetItem;
            item->setData(0, kKindRole, RecorderItem);
            item->setData(0, kDataRole, QVariant::fromValue(reinterpret_cast<quintptr>(entry)));
            m_root->insertChild(index, item);
            m_root->setExpanded(true);
        }
        item->setText(0, Field(entry->name));
        // The first match wins: a recorder being tried again shows so whatever its connected flag
        // says, and the active icon needs a connection.
        SetIcon(item, m_state.retrying[slot].load()            ? IconRecorderRetrying
                      : !entry->connected                      ? IconRecorder
                      : entry == m_state.activeRecorder.load() ? IconRecorderActive
                                                               : IconRecorderConnected);
        SyncCameras(item, *entry);
    }
    UpdateToolbarState();
}

void CDialogConnectionControl::SyncCameras(QTreeWidgetItem* recorderItem, const RecorderEntry& entry) {
    // One item per camera node of the recorder; nodes exist while it is connected.
    int cameras = 0;
    // Each recorder has 16 consecutive channel slots, 32 to 47 for slot 2. The count stops at the
    // first one without a node.
    if (entry.slot >= 0 && entry.slot < kMaxRecorders)
        while (cameras < 16 && m_state.cameraNodes[entry.slot * 16 + cameras].load())
            ++cameras;
    bool same = recorderItem->childCount() == cameras;
    // An equal count is not enough: a recorder connected anew can have as many cameras but other
    // nodes. One differing pointer rebuilds all its items, as FindCameraItem relies on these
    // handles.
    for (int c = 0; same && c < cameras; ++c)
        same = recorderItem->child(c)->data(0, kHandleRole).value<quintptr>() ==
               reinterpret_cast<quintptr>(m_state.cameraNodes[entry.slot * 16 + c].load());
    if (!same) {
        // RemoveItem takes the child out of its parent, so the count falls with each turn and the
        // loop ends.
        while (recorderItem->childCount() > 0)
            RemoveItem(recorderItem->child(recorderItem->childCount() - 1));
        for (int c = 0; c < cameras; ++c) {
            const int slot = entry.slot * 16 + c;
            CameraNode* node = m_state.cameraNodes[slot].load();
            // The node's own address serves as its handle, the same value kHandleRole keeps and
            // FindCameraItem looks for.
            node->treeItem = node;
            auto* item = new QTreeWidgetItem(recorderItem, QStringList(Field(node->name)));
            item->setData(0, kKindRole, CameraItem);
            item->setData(0, kDataRole, slot);
            item->setData(0, kHandleRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
            ++m_cameraItems;
        }
        if (cameras > 0)
            recorderItem->setExpanded(true);
    }
    // Done for kept items too, since a camera can enter or leave a division while its node stays
    // the same. Division 0 is a real one and counts as shown.
    for (int c = 0; c < cameras; ++c)
        SetIcon(recorderItem->child(c),
                m_state.channels[entry.slot * 16 + c].division.load() >= 0 ? IconCameraShown : IconCamera);
}

RecorderEntry* CDialogConnectionControl::SelectedEntry() const {
    return m_tree ? EntryOf(m_tree->currentItem()) : nullptr;
}

void CDialogConnectionControl::OnCurrentItemChanged(QTreeWidgetItem* item) {
    SelectRecorder(EntryOf(item));
    UpdateToolbarState();
}

// Moving between cameras of one recorder changes nothing here and leaves the status text alone;
// null clears both the selection and the text.
void CDialogConnectionControl::SelectRecorder(RecorderEntry* entry) {
    if (!entry) {
        m_state.selectedRecorder = nullptr;
        if (m_hooks.statusText)
            m_hooks.statusText(QString());
        return;
    }
    if (entry == m_state.selectedRecorder.load())
        return;
    m_state.selectedRecorder = entry;
    if (m_hooks.statusText)
        m_hooks.statusText(QStringLiteral("%1:%2").arg(
            Field(entry->name), ClientStrings::Load(entry->connected ? IDS_CONNECTED : IDS_DISCONNECTED)));
}

void CDialogConnectionControl::UpdateToolbarState() {
    if (CSmartToolbar* bar = Toolbar())
        UpdateToolbar(*bar, m_state.Mode(), m_state);
}

void CDialogConnectionControl::Connect() {
    if (!LiveOrIdle(m_state.Mode()))
        return;
    RecorderEntry* entry = SelectedEntry();
    if (!entry)
        return;
    m_connections.Connect(entry, CConnectionManager::ItemOf(entry));
}

// With the root or nothing current there is no single recorder meant, so all are disconnected.
void CDialogConnectionControl::DisconnectSelected() {
    WaitCursor wait;
    if (RecorderEntry* entry = SelectedEntry())
        m_connections.DisconnectEntry(entry);
    else
        DisconnectAll();
}

// Recorders being tried again are included although not connected, because DisconnectEntry is also
// what ends the trying.
void CDialogConnectionControl::DisconnectAll() {
    for (const auto& slot : m_state.recorders)
        if (RecorderEntry* entry = slot.load();
            entry && (entry->connected || m_connections.IsRetrying(entry)))
            m_connections.DisconnectEntry(entry);
}

// Clears the selected recorder's camera slots without disconnecting it. The redraw is asked for
// once, after the last slot.
void CDialogConnectionControl::DisableAll() {
    RecorderEntry* entry = SelectedEntry();
    if (!entry || !entry->connected || entry->slot < 0 || entry->slot >= kMaxRecorders)
        return;
    for (int c = 0; c < 16; ++c)
        if (m_state.cameraNodes[entry->slot * 16 + c].load())
            ClearSlot(m_state, entry->slot * 16 + c, *this);
    if (m_hooks.invalidateVideo)
        m_hooks.invalidateVideo();
}

// The result tells whether the command is one of this panel's, not whether it had an effect: Edit
// on a connected recorder does nothing and still returns true.
bool CDialogConnectionControl::HandleCommand(int command) {
    switch (command) {
    case ID_CONNECTION_CONNECT:
    case ID_SERVER_CONNECT:
        Connect();
        return true;
    case ID_CONNECTION_DISCONNECT:
    case ID_SERVER_DISCONNECT:
        DisconnectSelected();
        return true;
    case ID_CONNECTION_EDIT:
    case ID_SERVER_EDIT:
        if (RecorderEntry* entry = SelectedEntry(); entry && !entry->connected) {
            // The entry's address and credentials are the operator's to change: no login of the
            // program's own goes on with them.
            m_connections.StopRetrying(entry);
            m_servers.EditServer(entry->slot);
        }
        return true;
    case ID_CONNECTION_DELETE:
    case ID_SERVER_DELETE:
        if (RecorderEntry* entry = SelectedEntry(); entry && !entry->connected) {
            // Before the confirmation, during which a login of the program's own could connect it.
            m_connections.StopRetrying(entry);
            m_servers.DeleteServer(entry->slot);
        }
        return true;
    case ID_CONNECTION_NEW:
    case ID_SERVER_ADD: {
        // A negative slot leaves the selection as it is. The item is there only if a Sync has run
        // since the entry was added, hence the second test.
        const int slot = m_servers.AddServer();
        if (slot >= 0 && m_recorderItems[slot])
            m_tree->setCurrentItem(m_recorderItems[slot]);
        return true;
    }
    case ID_CONNECTION_DISABLE_ALL:
        DisableAll();
        return true;
    case ID_CONNECTION_DISCONNECT_ALL: {
        WaitCursor wait;
        DisconnectAll();
        return true;
    }
    default:
        return false;
    }
}

int CDialogConnectionControl::OnToolbarCommand(int command) {
    HandleCommand(command);
    return 0;
}

// States 0 and 1 are for cameras, 6 and 7 for recorders; other values leave the item as it is. The
// next Sync sets the icon from the shared state again.
void CDialogConnectionControl::SetCameraItemState(QTreeWidgetItem* item, int state) {
    if (!item)
        return;
    switch (state) {
    case 0:
        SetIcon(item, IconCamera);
        break;
    case 1:
        SetIcon(item, IconCameraShown);
        break;
    case 6:
        SetIcon(item, IconRecorderActive);
        break;
    case 7:
        SetIcon(item, IconRecorderConnected);
        break;
    default:
        break;
    }
}

// The handle is only compared, not followed, so one that no item carries gives null, which
// SetCameraItemState ignores.
QTreeWidgetItem* CDialogConnectionControl::FindCameraItem(TreeItemHandle handle) const {
    if (!handle)
        return nullptr;
    for (QTreeWidgetItem* recorder : m_recorderItems)
        for (int c = 0; recorder && c < recorder->childCount(); ++c)
            if (recorder->child(c)->data(0, kHandleRole).value<quintptr>() ==
                reinterpret_cast<quintptr>(handle))
                return recorder->child(c);
    return nullptr;
}

void CDialogConnectionControl::MarkTreeItem(TreeItemHandle item, bool shown) {
    SetCameraItemState(FindCameraItem(item), shown ? 1 : 0);
}

// The connection is tested again here because it can be lost between the start of the drag and the
// drop. The root places nothing and asks for no redraw.
void CDialogConnectionControl::Drop(QTreeWidgetItem* item, QPoint screen) {
    const WinPoint point{screen.x(), screen.y()};
    switch (KindOf(item)) {
    case RecorderItem:
        if (const RecorderEntry* entry = EntryOf(item); entry && entry->connected)
            PlaceRecorder(m_state, point, *entry, *this);
        break;
    case CameraItem: {
        // The item gives only the slot number; the node is fetched afresh and may be gone by now.
        const int slot = item->data(0, kDataRole).toInt();
        if (slot >= 0 && slot < kChannelSlots)
            if (const CameraNode* node = m_state.cameraNodes[slot].load())
                PlaceCamera(m_state, point, *node, *this);
        break;
    }
    default:
        return;
    }
    if (m_hooks.invalidateVideo)
        m_hooks.invalidateVideo();
}

void CDialogConnectionControl::ShowContextMenu(QTreeWidgetItem* item, QPoint screen) {
    if (KindOf(item) == CameraItem)
        return;
    const auto choice = ConnectionMenuFor(m_state.Mode(), EntryOf(item), m_state);
    if (!choice)
        return;
    // Kept in a member because menu.exec handles events while the menu is open, and a Sync among
    // them can delete the item. RemoveItem then clears the member, and the choice is dropped; the
    // parameter would dangle.
    m_rightClicked = item;
    QMenu menu(this);
    menu.setObjectName(choice->name);
    CMainMenuBar::Populate(&menu, choice->items);
    QAction* chosen = menu.exec(screen);
    if (!chosen || !m_rightClicked)
        return;
    // The command acts on the right-clicked item, whatever was selected while the menu was open.
    m_tree->setCurrentItem(m_rightClicked);
    // A command hook takes the command instead of this panel; without one, HandleCommand acts on
    // the item just made current.
    const int command = chosen->data().toInt();
    if (m_hooks.command)
        m_hooks.command(command);
    else
        HandleCommand(command);
}
