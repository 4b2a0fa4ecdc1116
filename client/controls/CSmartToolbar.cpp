#include "controls/CSmartToolbar.h"

#include "ClientBitmaps.h"
#include "ClientStrings.h"
#include "ClientToolbars.h"
#include "controls/CSkinDialog.h"
#include "controls/CToolbarDialog.h"

#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

CSmartToolbar::CSmartToolbar(CToolbarDialog* owner, QWidget* parent) : QToolBar(parent), m_owner(owner) {
    setObjectName(QStringLiteral("ToolbarBar"));
    setFloatable(false);
    setMovable(false);
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setAutoFillBackground(false);
    // The gripper is the bar's first item, so the buttons keep clear of it; presses on it fall
    // through to the bar and start a drag.
    setAccessibleName(QStringLiteral("Toolbar"));
    m_gripper = new QWidget(this);
    m_gripper->setObjectName(QStringLiteral("gripper"));
    m_gripper->setAccessibleName(QStringLiteral("Toolbar handle"));
    m_gripper->installEventFilter(this);
    m_gripperAction = addWidget(m_gripper);
    SizeGripperAndSeparators();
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
            m_entries.push_back(addSeparator());
            continue;
        }
        const QPixmap image = images.copy(index * tpl->imageWidth, 0, tpl->imageWidth, tpl->imageHeight);
        ++index;
        QAction* action = addAction(QIcon(image), ClientStrings::Load(command));
        action->setData(command);
        action->setToolTip(ClientStrings::Load(command));
        connect(action, &QAction::triggered, this, [this, command] { emit commandTriggered(command); });
        m_actions.insert(command, action);
        m_entries.push_back(action);
    }
    SizeGripperAndSeparators();
    return true;
}

void CSmartToolbar::MakeSeparator(int index, int width) {
    if (index < 0 || index >= m_entries.size())
        return;
    QAction* replaced = m_entries[index];
    m_separatorWidth = width;
    auto* gap = new QWidget(this);
    gap->setObjectName(QStringLiteral("separator"));
    gap->setAccessibleName(QStringLiteral("Separator"));
    m_entries[index] = insertWidget(replaced, gap);
    m_separators.push_back(gap);
    m_actions.remove(replaced->data().toInt());
    const QPointer<QWidget> button = widgetForAction(replaced);
    removeAction(replaced);
    // Qt leaves the button to a deferred deletion that it posts from inside the removal event.
    // Posted so while the program starts, before its event loop runs, the main loop never carries
    // it out, and the hidden, nameless button stayed among the children screen readers list.
    delete button.data();
    replaced->deleteLater();
    SizeGripperAndSeparators();
}

void CSmartToolbar::SizeGripperAndSeparators() {
    const bool across = orientation() == Qt::Horizontal;
    const int thickness = iconSize().height();
    for (QWidget* gap : m_separators)
        gap->setFixedSize(across ? QSize(m_separatorWidth, thickness) : QSize(thickness, m_separatorWidth));
    m_gripper->setFixedSize(across ? QSize(kGripper, thickness) : QSize(thickness, kGripper));
    m_gripperAction->setVisible(ToolbarDock::IsDocked(m_side));
}

void CSmartToolbar::SetDockSide(ToolbarDockSide side) {
    m_side = side;
    if (side == DockHidden) {
        hide();
        return;
    }
    setOrientation(side == DockLeft || side == DockRight ? Qt::Vertical : Qt::Horizontal);
    SizeGripperAndSeparators();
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
}

bool CSmartToolbar::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_gripper && e->type() == QEvent::Paint) {
        PaintGripper(m_gripper);
        return true;
    }
    return QToolBar::eventFilter(watched, e);
}

void CSmartToolbar::PaintGripper(QWidget* gripper) {
    // Two raised ridges across the start of the bar.
    QPainter painter(gripper);
    const auto ridge = [&painter](QLine line, QPoint shadowOffset) {
        painter.setPen(Qt::white);
        painter.drawLine(line);
        painter.setPen(QColor(0x80, 0x80, 0x80));
        painter.drawLine(line.translated(shadowOffset));
    };
    if (orientation() == Qt::Horizontal) {
        for (int x : {1, 4})
            ridge(QLine(x, 0, x, gripper->height() - 1), QPoint(1, 0));
    } else {
        for (int y : {1, 4})
            ridge(QLine(0, y, gripper->width() - 1, y), QPoint(0, 1));
    }
}
