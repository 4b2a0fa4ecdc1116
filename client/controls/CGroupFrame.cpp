#include "controls/CGroupFrame.h"

#include <QMoveEvent>

CGroupFrame::CGroupFrame(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

bool CGroupFrame::Contains(const QRect& frame, const QRect& control) {
    return frame.contains(control.topLeft()) && frame.contains(control.bottomRight());
}

QList<QWidget*> CGroupFrame::ContentsOf(const QRect& area) const {
    QList<QWidget*> inside;
    QWidget* parent = parentWidget();
    if (!parent)
        return inside;
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w == this || w->isWindow())
            continue;
        if (Contains(area, w->geometry()))
            inside.push_back(w);
    }
    return inside;
}

QList<QWidget*> CGroupFrame::Contents() const {
    return ContentsOf(geometry());
}

void CGroupFrame::ShowContents(bool show) {
    const bool frameVisible = !isHidden();
    for (QWidget* w : Contents())
        w->setVisible(show);
    QGroupBox::setVisible(frameVisible);
}

void CGroupFrame::SetGroupEnabled(bool enabled) {
    // The change notice would pass the state on too; taking it as already applied keeps it from
    // doing the work twice.
    m_ownEnabled = enabled;
    setEnabled(enabled);
    for (QWidget* w : Contents())
        w->setEnabled(enabled);
}

void CGroupFrame::MoveTo(const QPoint& to) {
    const QPoint offset = to - pos();
    if (offset.isNull())
        return;
    const QList<QWidget*> inside = Contents();
    m_ownMove = true;
    move(to);
    m_ownMove = false;
    for (QWidget* w : inside)
        w->move(w->pos() + offset);
    update();
}

void CGroupFrame::setVisible(bool visible) {
    QGroupBox::setVisible(visible);
    for (QWidget* w : Contents())
        w->setVisible(visible);
}

void CGroupFrame::changeEvent(QEvent* e) {
    if (e->type() == QEvent::EnabledChange) {
        // A disabled parent disables the frame too, but that must not be passed on: the controls
        // inside are the parent's children and follow it anyway.
        const bool ownEnabled = !testAttribute(Qt::WA_ForceDisabled);
        if (ownEnabled != m_ownEnabled) {
            m_ownEnabled = ownEnabled;
            for (QWidget* w : Contents())
                w->setEnabled(ownEnabled);
        }
    }
    QGroupBox::changeEvent(e);
}

void CGroupFrame::moveEvent(QMoveEvent* e) {
    const QPoint offset = e->pos() - e->oldPos();
    if (!offset.isNull() && !m_ownMove) {
        // The controls were inside where the frame stood before the move.
        const QRect before(e->oldPos(), size());
        for (QWidget* w : ContentsOf(before))
            w->move(w->pos() + offset);
        update();
    }
    QGroupBox::moveEvent(e);
}

void CGroupFrame::paintEvent(QPaintEvent* e) {
    QGroupBox::paintEvent(e);
    if (m_paintHook)
        m_paintHook();
}
