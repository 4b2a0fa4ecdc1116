#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>

// Where the dockable toolbar of a CToolbarDialog lies: the bar alignment values of a control bar.
enum ToolbarDockSide : std::uint32_t {
    DockHidden = 0,
    DockFloating = 1,
    DockLeft = 0x1000,
    DockTop = 0x2000,
    DockRight = 0x4000,
    DockBottom = 0x8000,
};

// The private messages among the toolbar's parts; they are sent (handled at once) to the
// CToolbarDialog with a point in the dialog's client coordinates, where one belongs.
enum ToolbarMessage : unsigned {
    WM_TOOLBAR_DRAG_BEGIN = 0x401,
    WM_TOOLBAR_DRAG_MOVE = 0x402,
    WM_TOOLBAR_DROP = 0x403,
    WM_TOOLBAR_FLOAT_CLOSED = 0x404,
    WM_TOOLBAR_COMMAND = 0x405, // wParam: the command
};

namespace ToolbarDock {
// A drop within this many pixels of an edge docks the toolbar there.
constexpr int kEdgeMargin = 30;

inline bool IsDocked(std::uint32_t side) {
    return side == DockLeft || side == DockTop || side == DockRight || side == DockBottom;
}

// The side a drop at the point chooses: top and bottom first, then left and right, else floating.
ToolbarDockSide SideAt(const QRect& client, QPoint point);

// The outline shown while dragging: at the point, the bar's largest size (long side along the
// edge) for a docked side, the floating window's size for floating.
QRect TrackingRect(ToolbarDockSide side, QPoint point, QSize largest, QSize floatingSize);
} // namespace ToolbarDock
