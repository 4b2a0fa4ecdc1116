/*
 * Builds a vertically scrolling stack of camera rows and lets the user drag its background to
 * scroll. Rebuild discards the old content widget, creates another, and hands each row to the
 * derived class through BuildRow after placing the number box. The same content widget is watched
 * by eventFilter, which turns left-button drags into scroll bar positions.
 */
#include "setup/CSetupRowPanel.h"

#include "setup/SetupAccessibility.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>

namespace {
constexpr int kNumberWidth = 40;
constexpr int kMargin = 4;
} // namespace

CSetupRowPanel::CSetupRowPanel(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(false);
    setBackgroundRole(QPalette::Window);
}

void CSetupRowPanel::SetName(const QString& name) {
    setAccessibleName(name);
    // Rebuild copies this name to each new content widget, so SetName works before or after it.
    viewport()->setAccessibleName(name);
    if (m_content)
        m_content->setAccessibleName(name);
}

void CSetupRowPanel::Rebuild(int cameras) {
    // ClearRows runs while the old controls still exist; deleting the content widget then destroys
    // them with it.
    ClearRows();
    delete takeWidget();
    m_content = new QWidget;
    m_content->installEventFilter(this);
    m_content->setAccessibleName(accessibleName());
    viewport()->setAccessibleName(accessibleName());
    m_rows = cameras;
    // The panel's own width: its viewport is sized only once the panel is shown.
    const bool scrolls = cameras * kRowPitch > height();
    // With a height of 300, ten rows (300 pixels) fit and keep the full width; eleven (330) give
    // up the scroll bar's width. The minimum height of 1 covers zero cameras.
    m_content->resize(width() - (scrolls ? verticalScrollBar()->sizeHint().width() : 0),
                      std::max(1, cameras * kRowPitch));
    for (int c = 0; c < cameras; ++c) {
        // Centres the row in its pitch: camera index 2 gives 2 * 30 + (30 - 22) / 2 = 64.
        const int top = c * kRowPitch + (kRowPitch - kRowHeight) / 2;
        auto* number = new QLineEdit(QString::number(c + 1), m_content);
        number->setReadOnly(true);
        number->setAlignment(Qt::AlignCenter);
        number->setGeometry(kMargin, top, kNumberWidth, kRowHeight);
        number->setAccessibleName(QStringLiteral("Camera %1 number").arg(c + 1));
        BuildRow(c, m_content, kMargin + kNumberWidth + 6, top);
    }
    NameComboLists(m_content);
    setWidget(m_content);
}

bool CSetupRowPanel::eventFilter(QObject* watched, QEvent* e) {
    // Dragging the panel itself (not a control in it) scrolls it.
    if (watched == m_content) {
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() == Qt::LeftButton) {
                m_dragging = true;
                // Global coordinates are needed because the content moves under the pointer while
                // it scrolls.
                m_dragStart = me->globalPosition().toPoint();
                m_scrollStart = verticalScrollBar()->value();
            }
            break;
        }
        case QEvent::MouseMove:
            if (m_dragging) {
                auto* me = static_cast<QMouseEvent*>(e);
                // Pressed at y 200 with the bar at 60, a move to y 170 gives 60 - (170 - 200) =
                // 90. The bar clamps values outside its range.
                verticalScrollBar()->setValue(m_scrollStart -
                                              (me->globalPosition().toPoint().y() - m_dragStart.y()));
            }
            break;
        case QEvent::MouseButtonRelease:
            m_dragging = false;
            break;
        default:
            break;
        }
    }
    return QScrollArea::eventFilter(watched, e);
}
