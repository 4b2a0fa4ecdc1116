#pragma once

#include "app/SharedState.h"
#include "controls/CToolbarDialog.h"

#include <QIcon>
#include <QString>
#include <array>
#include <functional>

class CConnectionManager;
class CServerList;
class CTreeCtrlEx;
class QTreeWidgetItem;

// What the connection panel asks of the main window.
struct ConnectionPanelHooks {
    // A context menu entry was chosen: the window's command, which comes back to HandleCommand.
    std::function<void(int command)> command;
    // The cursor moved over the screen while dragging (the display outlines the division there).
    std::function<void(WinPoint screen)> dragOver;
    // Cameras moved into or out of divisions.
    std::function<void()> invalidateVideo;
    // Pane 0 of the status bar.
    std::function<void(const QString& text)> statusText;
};

// The "Server List" page: the tree of recorders and their cameras with the connection toolbar.
// The tree follows the server list and the connections (Sync); a recorder item's data is its
// entry, a camera item's its channel slot, and the tree-item handle handed to the connection
// threads is the recorder's entry (for cameras, the camera node). User-interface thread only.
class CDialogConnectionControl : public CToolbarDialog, public ITreeMarker {
    Q_OBJECT
public:
    // Image list order.
    enum Icon {
        IconRoot,
        IconRecorder,
        IconRecorderConnected,
        IconCameraShown,
        IconCamera,
        IconUnused5,
        IconRecorderRetrying, // its lost connection is being tried again
        IconRecorderActive,
        IconCount
    };
    enum ItemKind { RootItem, RecorderItem, CameraItem };
    static constexpr int kKindRole = Qt::UserRole;
    static constexpr int kDataRole = Qt::UserRole + 1;   // entry pointer or channel slot
    static constexpr int kIconRole = Qt::UserRole + 2;   // image list index
    static constexpr int kHandleRole = Qt::UserRole + 3; // the camera node (tree-item handle)

    CDialogConnectionControl(SharedState& state, CServerList& servers, CConnectionManager& connections,
                             ConnectionPanelHooks hooks, QWidget* parent = nullptr);
    ~CDialogConnectionControl() override;

    // Brings the tree in line with the server list and the connections: recorder items per slot,
    // camera items per camera node, icons.
    void Sync();

    void SelectRecorder(RecorderEntry* entry);
    // The entry of the selected item (a camera's recorder), or null.
    RecorderEntry* SelectedEntry() const;

    void Connect();
    void DisconnectSelected();
    void DisconnectAll();
    void DisableAll();
    // The window's commands of the context menus and the toolbar; false for others. The Active
    // entries are not among them: making a recorder active is the main window's (it refuses
    // during playback and re-lays the view out).
    bool HandleCommand(int command);

    void SetCameraItemState(QTreeWidgetItem* item, int state);
    void MarkTreeItem(TreeItemHandle item, bool shown) override;

    // The drop of a dragged item at a screen point.
    void Drop(QTreeWidgetItem* item, QPoint screen);

    CTreeCtrlEx* Tree() const { return m_tree; }
    QTreeWidgetItem* Root() const { return m_root; }
    QTreeWidgetItem* ItemOfEntry(const RecorderEntry* entry) const;
    QTreeWidgetItem* ItemOfSlot(int slot) const { return m_recorderItems[slot]; }
    int CameraItemCount() const { return m_cameraItems; }
    static int IconOf(const QTreeWidgetItem* item);
    // What screen readers read for an item: its text and what its icon shows ("Ubo Server 16,
    // connected, active"; "Ubo Server 4, connection lost, trying again"; "Camera 3, shown").
    static QString AccessibleItemText(const QString& text, int icon);
    static ItemKind KindOf(const QTreeWidgetItem* item);
    static RecorderEntry* EntryOf(const QTreeWidgetItem* item);

    int OnToolbarCommand(int command) override;

protected:
    bool OnInitDialog() override;
    QWidget* CreateControl(const ControlTemplate& control, QWidget* parent) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void SetIcon(QTreeWidgetItem* item, int icon);
    void RemoveItem(QTreeWidgetItem* item);
    void SyncCameras(QTreeWidgetItem* recorderItem, const RecorderEntry& entry);
    void OnCurrentItemChanged(QTreeWidgetItem* item);
    void ShowContextMenu(QTreeWidgetItem* item, QPoint screen);
    void UpdateToolbarState();
    QTreeWidgetItem* FindCameraItem(TreeItemHandle handle) const;

    SharedState& m_state;
    CServerList& m_servers;
    CConnectionManager& m_connections;
    ConnectionPanelHooks m_hooks;
    CTreeCtrlEx* m_tree = nullptr;
    QTreeWidgetItem* m_root = nullptr;
    std::array<QIcon, IconCount> m_icons;
    std::array<QTreeWidgetItem*, kMaxRecorders> m_recorderItems{};
    int m_cameraItems = 0;
    QTreeWidgetItem* m_rightClicked = nullptr;
};
