#include "controls/CSmartToolbar.h"

#include "ClientBitmaps.h"
#include "ClientStrings.h"
#include "ClientToolbars.h"
#include "controls/CSkinDialog.h"
#include "controls/CToolbarDialog.h"

#include <QLayout>
#include <QMouseEvent>
#include <QPainter>

CSmartToolbar::CSmartToolbar(CToolbarDialog* owner, QWidget* parent) : QToolBar(parent), m_owner(owner) {
    setObjectName(QStringLiteral("ToolbarBar"));
    setFloatable(false);
    setMovable(false);
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setAutoFillBackground(false);
    ApplyMargins();
}

bool CSmartToolbar::LoadToolbar(int resourceId) {
    const ToolbarTemplate* tpl = FindToolbar(resourceId);
    if (!tpl)
        return false;
    const QPixmap images = ClientBitmaps::Load(tpl->bitmap);
    setIconSize(QSize(tpl->imageWidth, tpl->imageHeight));
    int index = 0;
    for (int command : tpl->commands) {
        if (command == 0) {
            addSeparator();
            continue;
        }
        const QPixmap image = images.copy(index * tpl->imageWidth, 0, tpl->imageWidth, tpl->imageHeight);
        ++index;
        QAction* action = addAction(QIcon(image), ClientStrings::Load(command));
        action->setData(command);
        action->setToolTip(ClientStrings::Load(command));
        connect(action, &QAction::triggered, this, [this, command] { emit commandTriggered(command); });
        m_actions.insert(command, action);
    }
    return true;
}

void CSmartToolbar::MakeSeparator(int index, int width) {
    const QList<QAction*> all = actions();
    if (index < 0 || index >= all.size())
        return;
    QAction* replaced = all[index];
    m_separatorWidth = width;
    auto* gap = new QWidget(this);
    gap->setObjectName(QStringLiteral("separator"));
    insertWidget(replaced, gap);
    m_separators.push_back(gap);
    m_actions.remove(replaced->data().toInt());
    removeAction(replaced);
    replaced->deleteLater();
    SizeSeparators();
}

void CSmartToolbar::SizeSeparators() {
    for (QWidget* gap : m_separators) {
        if (orientation() == Qt::Horizontal)
            gap->setFixedSize(m_separatorWidth, iconSize().height());
        else
            gap->setFixedSize(iconSize().width(), m_separatorWidth);
    }
}

void CSmartToolbar::ApplyMargins() {
    // Room for the gripper at the start of the bar while it is docked.
    const int gripper = ToolbarDock::IsDocked(m_side) ? kGripper : 0;
    if (orientation() == Qt::Horizontal)
        layout()->setContentsMargins(2 + gripper, 2, 2, 2);
    else
        layout()->setContentsMargins(2, 2 + gripper, 2, 2);
}

void CSmartToolbar::SetDockSide(ToolbarDockSide side) {
    m_side = side;
    if (side == DockHidden) {
        hide();
        return;
    }
    setOrientation(side == DockLeft || side == DockRight ? Qt::Vertical : Qt::Horizontal);
    ApplyMargins();
    SizeSeparators();
    adjustSize();
    show();
}

void CSmartToolbar::SetButtonEnabled(int command, bool enabled) {
    if (QAction* action = m_actions.value(command))
        action->setEnabled(enabled);
}

bool CSmartToolbar::IsButtonEnabled(int command) const {
    const QAction* action = m_actions.value(command);
    return action && action->isEnabled();
}

QSize CSmartToolbar::sizeHint() const {
    // Outside a main window the bar has no extension button to fall back on; it always asks for
    // room for every button.
    return layout() ? layout()->sizeHint() : QToolBar::sizeHint();
}

QSize CSmartToolbar::LargestSize() const {
    const QSize hint = sizeHint();
    return orientation() == Qt::Horizontal ? hint : hint.transposed();
}

void CSmartToolbar::SendToOwner(unsigned message, QPoint globalPos) {
    if (!m_owner)
        return;
    const QPoint point = m_owner->mapFromGlobal(globalPos);
    m_owner->SendToolbarMessage(message, 0, &point);
}

void CSmartToolbar::mousePressEvent(QMouseEvent* e) {
    // Presses on a button reach the button; this one is on the bar itself.
    if (e->button() == Qt::LeftButton && ToolbarDock::IsDocked(m_side)) {
        m_dragging = true;
        e->accept();
        SendToOwner(WM_TOOLBAR_DRAG_BEGIN, e->globalPosition().toPoint());
        return;
    }
    QToolBar::mousePressEvent(e);
}

void CSmartToolbar::mouseMoveEvent(QMouseEvent* e) {
    if (m_dragging && (e->buttons() & Qt::LeftButton)) {
        e->accept();
        SendToOwner(WM_TOOLBAR_DRAG_MOVE, e->globalPosition().toPoint());
        return;
    }
    QToolBar::mouseMoveEvent(e);
}

void CSmartToolbar::mouseReleaseEvent(QMouseEvent* e) {
    if (m_dragging && e->button() == Qt::LeftButton) {
        m_dragging = false;
        e->accept();
        SendToOwner(WM_TOOLBAR_DROP, e->globalPosition().toPoint());
        return;
    }
    QToolBar::mouseReleaseEvent(e);
}

void CSmartToolbar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), CSkinDialog::kBackground);
    if (!ToolbarDock::IsDocked(m_side))
        return;
    // The gripper: two raised ridges across the start of the bar.
    const auto ridge = [&painter](QLine line, QPoint shadowOffset) {
        painter.setPen(Qt::white);
        painter.drawLine(line);
        painter.setPen(QColor(0x80, 0x80, 0x80));
        painter.drawLine(line.translated(shadowOffset));
    };
    if (orientation() == Qt::Horizontal) {
        for (int x : {3, 6})
            ridge(QLine(x, 3, x, height() - 4), QPoint(1, 0));
    } else {
        for (int y : {3, 6})
            ridge(QLine(3, y, width() - 4, y), QPoint(0, 1));
    }
}
