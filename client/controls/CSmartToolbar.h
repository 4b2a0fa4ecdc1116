#pragma once

#include "controls/ToolbarDock.h"

#include <QHash>
#include <QToolBar>

class CToolbarDialog;

// The toolbar of a CToolbarDialog: buttons from a toolbar resource on the dialog's grey, a gripper,
// and a drag that starts on its background (not on a button) and tells the dialog where it goes.
// Each button's tooltip is the string of its command; a click is commandTriggered(command).
class CSmartToolbar : public QToolBar {
    Q_OBJECT
public:
    static constexpr int kGripper = 7;

    CSmartToolbar(CToolbarDialog* owner, QWidget* parent);

    // Makes one button per command of the toolbar resource; false for an unknown resource.
    bool LoadToolbar(int resourceId);
    // Turns the button at this index into a separator of the given width.
    void MakeSeparator(int index, int width);

    // Hidden for side 0; otherwise shown, across for top, bottom and floating, upright for left and
    // right, with the gripper while docked.
    void SetDockSide(ToolbarDockSide side);
    ToolbarDockSide DockSide() const { return m_side; }

    QAction* Action(int command) const { return m_actions.value(command); }
    void SetButtonEnabled(int command, bool enabled);
    bool IsButtonEnabled(int command) const;

    // The size the bar takes laid out across (its long side is the width).
    QSize LargestSize() const;
    QSize sizeHint() const override;

signals:
    void commandTriggered(int command);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void SendToOwner(unsigned message, QPoint globalPos);
    void SizeGripperAndSeparators();
    void PaintGripper(QWidget* gripper);

    ToolbarDockSide m_side = DockTop;
    bool m_dragging = false;
    CToolbarDialog* m_owner;
    QHash<int, QAction*> m_actions;
    QList<QAction*> m_entries; // the resource's entries in order
    QWidget* m_gripper = nullptr;
    QAction* m_gripperAction = nullptr;
    QList<QWidget*> m_separators;
    int m_separatorWidth = 5;
};
