#include "controls/ToolbarDock.h"

ToolbarDockSide ToolbarDock::SideAt(const QRect& client, QPoint p) {
    // Edges as the window system counts them: right and bottom lie one past the last pixel.
    const int left = client.left();
    const int top = client.top();
    const int right = client.left() + client.width();
    const int bottom = client.top() + client.height();
    if (p.y() <= top + kEdgeMargin)
        return DockTop;
    if (p.y() >= bottom - kEdgeMargin)
        return DockBottom;
    if (p.x() <= left + kEdgeMargin)
        return DockLeft;
    if (p.x() >= right - kEdgeMargin)
        return DockRight;
    return DockFloating;
}

QRect ToolbarDock::TrackingRect(ToolbarDockSide side, QPoint point, QSize largest, QSize floatingSize) {
    const int longSide = std::max(largest.width(), largest.height());
    const int shortSide = std::min(largest.width(), largest.height());
    switch (side) {
    case DockTop:
    case DockBottom:
        return QRect(point, QSize(longSide, shortSide));
    case DockLeft:
    case DockRight:
        return QRect(point, QSize(shortSide, longSide));
    case DockFloating:
        return QRect(point, floatingSize);
    case DockHidden:
        break;
    }
    return QRect();
}
