#include "app/CVideoAreaWidget.h"

#include "app/VideoAreaAccessible.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

CVideoAreaWidget::CVideoAreaWidget(QWidget* parent, const SharedState& state)
    : QWidget(parent), m_state(state), m_accessibleCount(state.liveDivisionCount.load()) {
    VideoAreaAccessible::InstallFactory();
    setAccessibleName(QStringLiteral("Video"));
    // Every pixel is painted here, so nothing behind the area is repainted with it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_messages.On(WM_DISPLAY_REFRESH, [this](AppMessage& m) {
        if (QAccessible::isActive())
            NotifyLayoutChange();
        const WinRect* r = m.LParamAs<const WinRect>();
        if (!r) {
            update();
            return;
        }
        update(QRect(r->left, r->top, r->Width(), r->Height()).translated(mapFromGlobal(QPoint(0, 0))));
    });
}

CVideoAreaWidget::~CVideoAreaWidget() {
    if (m_display)
        m_display->SetVideoWidget(nullptr);
}

void CVideoAreaWidget::SetDisplay(CVideoDisplay* display) {
    if (m_display)
        m_display->SetVideoWidget(nullptr);
    m_display = display;
    if (display)
        display->SetVideoWidget(this);
    update();
}

void CVideoAreaWidget::NotifyLayoutChange() {
    const int count = m_state.liveDivisionCount.load();
    if (count == m_accessibleCount)
        return;
    m_accessibleCount = count;
    QAccessibleEvent reorder(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
}

bool CVideoAreaWidget::event(QEvent* e) {
    return m_messages.Dispatch(e, *this) || QWidget::event(e);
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
