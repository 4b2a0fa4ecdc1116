#pragma once

#include <QPoint>
#include <QPointer>
#include <QTreeWidget>
#include <functional>

class QLabel;

// The connection panel's tree: a tree widget that drags its items onto other windows. The drag is
// the tree's own (not a drag-and-drop session), so the drop lands wherever the button is released
// and the owner decides what it means. The drag state lives here, so the point of the last move
// outlives the mouse event that carried it.
class CTreeCtrlEx : public QTreeWidget {
    Q_OBJECT
public:
    explicit CTreeCtrlEx(QWidget* parent = nullptr);
    ~CTreeCtrlEx() override;

    // Whether an item (already selected) may be dragged now.
    std::function<bool(QTreeWidgetItem*)> canDrag;
    // The cursor moved while dragging (screen coordinates).
    std::function<void(QPoint)> dragMoved;
    // The item was dropped at a screen point.
    std::function<void(QTreeWidgetItem*, QPoint)> dropped;
    // A right click on an item (already selected), at a screen point.
    std::function<void(QTreeWidgetItem*, QPoint)> contextMenuAt;

    // The steps of a drag, callable directly. BeginDrag does nothing for the root or when
    // canDrag refuses; the others do nothing unless a drag is on.
    void BeginDrag(QTreeWidgetItem* item, QPoint screen);
    void DragMove(QPoint screen);
    void EndDrag(QPoint screen);
    // Ends a drag without a drop (its item is going away).
    void CancelDrag();

    bool IsDragging() const { return m_dragging; }
    QTreeWidgetItem* DragItem() const { return m_dragItem; }
    QPoint DragPoint() const { return m_dragPoint; }
    QWidget* DragImage() const;

    // The drag image sits this far below and right of the cursor.
    static constexpr QPoint kHotSpot{-15, -15};

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    bool m_dragging = false;
    QTreeWidgetItem* m_dragItem = nullptr;
    QPoint m_dragPoint;
    QPointer<QLabel> m_dragImage;
    QTreeWidgetItem* m_pressItem = nullptr;
    QPoint m_pressPoint;
};
