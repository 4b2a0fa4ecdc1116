#include "controls/CFloatToolbarDlg.h"

#include "controls/CSkinDialog.h"
#include "controls/CSmartToolbar.h"
#include "controls/CToolbarDialog.h"

#include <QCloseEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

CFloatToolbarDlg::CFloatToolbarDlg(CToolbarDialog* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), m_owner(owner) {
    setObjectName(QStringLiteral("FloatingToolbar"));
    setWindowTitle(QStringLiteral("Toolbar"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, CSkinDialog::kBackground);
    setPalette(pal);
    setCursor(Qt::ArrowCursor);
    resize(100, 100);
}

QRect CFloatToolbarDlg::CaptionRect() const {
    return QRect(kBorder, kBorder, width() - 2 * kBorder, kCaptionHeight);
}

QRect CFloatToolbarDlg::CloseBoxRect() const {
    const QRect caption = CaptionRect();
    return QRect(caption.right() - kCaptionHeight + 2, caption.top() + 2, kCaptionHeight - 4,
                 kCaptionHeight - 4);
}

void CFloatToolbarDlg::TakeToolbar(CSmartToolbar* toolbar) {
    m_toolbar = toolbar;
    toolbar->setParent(this);
    toolbar->move(kBorder, kBorder + kCaptionHeight);
    SizeToToolbar();
    toolbar->show();
}

void CFloatToolbarDlg::SizeToToolbar() {
    if (!m_toolbar)
        return;
    const QSize bar = m_toolbar->LargestSize();
    resize(bar.width() + 2 * kBorder, kCaptionHeight + bar.height() + 2 * kBorder);
    if (m_toolbar->parentWidget() == this)
        m_toolbar->setGeometry(kBorder, kBorder + kCaptionHeight, bar.width(), bar.height());
}

void CFloatToolbarDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect r = rect();
    // A raised window frame, then the caption in the toolbar grey of the main window.
    painter.setPen(Qt::white);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(Qt::black);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    const QRect caption = CaptionRect();
    painter.fillRect(caption, QColor(83, 88, 94));
    painter.setPen(Qt::white);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.drawText(caption.adjusted(4, 0, -kCaptionHeight, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     windowTitle());
    const QRect box = CloseBoxRect();
    painter.fillRect(box, CSkinDialog::kBackground);
    painter.setPen(Qt::black);
    painter.drawLine(box.topLeft() + QPoint(3, 3), box.bottomRight() - QPoint(3, 3));
    painter.drawLine(box.topRight() + QPoint(-3, 3), box.bottomLeft() + QPoint(3, -3));
}

void CFloatToolbarDlg::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    const QPoint at = e->position().toPoint();
    e->accept();
    if (CloseBoxRect().contains(at)) {
        m_closePressed = true;
        return;
    }
    if (!CaptionRect().contains(at))
        return;
    // The window goes away while the dialog shows where the toolbar would land; the dialog holds
    // the pointer until the button is let go.
    m_dragging = true;
    hide();
    if (m_owner) {
        m_owner->installEventFilter(this);
        m_owner->grabMouse();
    }
    DragTo(WM_TOOLBAR_DRAG_BEGIN, e->globalPosition().toPoint());
}

void CFloatToolbarDlg::DragTo(unsigned message, QPoint globalPos) {
    if (!m_owner)
        return;
    const QPoint point = m_owner->mapFromGlobal(globalPos);
    m_owner->SendToolbarMessage(message, 0, &point);
}

void CFloatToolbarDlg::EndDrag(QPoint globalPos) {
    m_dragging = false;
    if (m_owner) {
        m_owner->releaseMouse();
        m_owner->removeEventFilter(this);
    }
    DragTo(WM_TOOLBAR_DROP, globalPos);
}

void CFloatToolbarDlg::mouseMoveEvent(QMouseEvent* e) {
    if (m_dragging && (e->buttons() & Qt::LeftButton)) {
        DragTo(WM_TOOLBAR_DRAG_MOVE, e->globalPosition().toPoint());
        return;
    }
    QWidget::mouseMoveEvent(e);
}

void CFloatToolbarDlg::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && m_dragging) {
        EndDrag(e->globalPosition().toPoint());
        return;
    }
    if (e->button() == Qt::LeftButton && m_closePressed) {
        m_closePressed = false;
        if (CloseBoxRect().contains(e->position().toPoint()))
            close();
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

bool CFloatToolbarDlg::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_owner && m_dragging) {
        if (e->type() == QEvent::MouseMove) {
            auto* move = static_cast<QMouseEvent*>(e);
            if (move->buttons() & Qt::LeftButton)
                DragTo(WM_TOOLBAR_DRAG_MOVE, move->globalPosition().toPoint());
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease) {
            auto* release = static_cast<QMouseEvent*>(e);
            if (release->button() == Qt::LeftButton)
                EndDrag(release->globalPosition().toPoint());
            return true;
        }
        if (e->type() == QEvent::MouseButtonPress)
            return true;
    }
    return QWidget::eventFilter(watched, e);
}

void CFloatToolbarDlg::closeEvent(QCloseEvent* e) {
    // The window stays for the next float; the dialog hides the toolbar.
    e->ignore();
    hide();
    if (m_owner)
        m_owner->SendToolbarMessage(WM_TOOLBAR_FLOAT_CLOSED, 0, nullptr);
}
