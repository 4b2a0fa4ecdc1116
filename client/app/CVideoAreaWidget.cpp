#include "app/CVideoAreaWidget.h"

#include "display/CDirectXDisplay.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

CVideoAreaWidget::CVideoAreaWidget(QWidget* parent) : QWidget(parent) {
    // Every pixel is painted here, so nothing behind the area is repainted with it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CVideoAreaWidget::SetDisplay(CDirectXDisplay* display) {
    disconnect(m_changes);
    m_display = display;
    if (display)
        m_changes = connect(display, &CDirectXDisplay::videoChanged, this, &CVideoAreaWidget::OnVideoChanged,
                            Qt::QueuedConnection);
    update();
}

void CVideoAreaWidget::OnVideoChanged(const QRect& screenRect) {
    update(screenRect.translated(mapFromGlobal(QPoint(0, 0))));
}

void CVideoAreaWidget::paintEvent(QPaintEvent* e) {
    QPainter painter(this);
    QRegion rest(e->rect());
    if (m_display)
        rest -= m_display->PaintVideo(painter, mapFromGlobal(QPoint(0, 0)), e->rect());
    for (const QRect& r : rest)
        painter.fillRect(r, Qt::black);
}

void CVideoAreaWidget::mousePressEvent(QMouseEvent* e) {
    if (!m_mouse)
        return;
    if (e->button() == Qt::LeftButton)
        m_mouse(HitKind::LeftClick, e->globalPosition().toPoint());
    else if (e->button() == Qt::RightButton)
        m_mouse(HitKind::RightClick, e->globalPosition().toPoint());
}

void CVideoAreaWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    if (m_mouse && e->button() == Qt::LeftButton)
        m_mouse(HitKind::DoubleClick, e->globalPosition().toPoint());
}
