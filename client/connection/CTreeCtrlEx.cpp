#include "connection/CTreeCtrlEx.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

CTreeCtrlEx::CTreeCtrlEx(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setItemsExpandable(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(false);
}

CTreeCtrlEx::~CTreeCtrlEx() {
    delete m_dragImage;
}

QWidget* CTreeCtrlEx::DragImage() const {
    return m_dragImage;
}

void CTreeCtrlEx::BeginDrag(QTreeWidgetItem* item, QPoint screen) {
    if (m_dragging || !item || !item->parent())
        return;
    setCurrentItem(item);
    if (!canDrag || !canDrag(item))
        return;
    // The picture of the item as the tree shows it: icon and text.
    const QRect itemRect = visualItemRect(item);
    QPixmap picture(itemRect.size().isValid() ? itemRect.size() : QSize(100, 18));
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.setOpacity(0.7);
        const QIcon icon = item->icon(0);
        icon.paint(&p, QRect(0, (picture.height() - 16) / 2, 16, 16));
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QRect(20, 0, picture.width() - 20, picture.height()), Qt::AlignVCenter, item->text(0));
    }
    auto* image = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
    image->setAttribute(Qt::WA_TranslucentBackground);
    image->setAttribute(Qt::WA_ShowWithoutActivating);
    image->setPixmap(picture);
    image->resize(picture.size());
    m_dragImage = image;
    m_dragging = true;
    m_dragItem = item;
    m_dragPoint = screen;
    image->move(screen - kHotSpot);
    image->show();
}

void CTreeCtrlEx::DragMove(QPoint screen) {
    if (!m_dragging)
        return;
    m_dragPoint = screen;
    if (m_dragImage)
        m_dragImage->move(screen - kHotSpot);
    if (dragMoved)
        dragMoved(screen);
}

void CTreeCtrlEx::CancelDrag() {
    m_dragging = false;
    m_dragItem = nullptr;
    m_pressItem = nullptr;
    delete m_dragImage;
}

void CTreeCtrlEx::EndDrag(QPoint screen) {
    if (!m_dragging)
        return;
    QTreeWidgetItem* item = m_dragItem;
    m_dragPoint = screen;
    CancelDrag();
    if (dropped)
        dropped(item, screen);
}

void CTreeCtrlEx::mousePressEvent(QMouseEvent* e) {
    if (m_dragging) {
        if (e->button() == Qt::RightButton)
            EndDrag(e->globalPosition().toPoint());
        e->accept();
        return;
    }
    if (e->button() == Qt::LeftButton) {
        m_pressItem = itemAt(e->position().toPoint());
        m_pressPoint = e->position().toPoint();
    }
    QTreeWidget::mousePressEvent(e);
}

void CTreeCtrlEx::mouseMoveEvent(QMouseEvent* e) {
    if (m_dragging) {
        DragMove(e->globalPosition().toPoint());
        e->accept();
        return;
    }
    if ((e->buttons() & Qt::LeftButton) && m_pressItem &&
        (e->position().toPoint() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        QTreeWidgetItem* item = m_pressItem;
        m_pressItem = nullptr;
        BeginDrag(item, e->globalPosition().toPoint());
        e->accept();
        return;
    }
    QTreeWidget::mouseMoveEvent(e);
}

void CTreeCtrlEx::mouseReleaseEvent(QMouseEvent* e) {
    m_pressItem = nullptr;
    if (m_dragging) {
        if (e->button() == Qt::LeftButton)
            EndDrag(e->globalPosition().toPoint());
        e->accept();
        return;
    }
    QTreeWidget::mouseReleaseEvent(e);
}

void CTreeCtrlEx::contextMenuEvent(QContextMenuEvent* e) {
    if (m_dragging)
        return;
    QTreeWidgetItem* item = itemAt(e->pos()); // viewport coordinates
    if (!item)
        return;
    setCurrentItem(item);
    if (contextMenuAt)
        contextMenuAt(item, e->globalPos());
}
