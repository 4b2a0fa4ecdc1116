#include "controls/CToolbarDialog.h"

#include "controls/CFloatToolbarDlg.h"
#include "controls/CSmartToolbar.h"

#include <QBitmap>
#include <QPainter>
#include <QResizeEvent>

// Draws the tracking rectangle above the dialog's controls, as drawing straight on the dialog's
// screen would; it takes no input.
class CToolbarDialog::TrackingOutline : public QWidget {
public:
    explicit TrackingOutline(QWidget* parent) : QWidget(parent) {
        setAccessibleName(QStringLiteral("Toolbar drop position"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        // Diagonal lines, eight by eight: the rows 0x11, 0x22, 0x44, 0x88 twice.
        static const uchar rows[8] = {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88};
        m_pattern = QBrush(Qt::black, QBitmap::fromData(QSize(8, 8), rows, QImage::Format_Mono));
        hide();
    }

    void SetRect(const QRect& r) {
        m_rect = r;
        if (r.isEmpty()) {
            hide();
            return;
        }
        setGeometry(parentWidget()->rect());
        raise();
        show();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        constexpr int kThickness = 3;
        QRegion outline(m_rect);
        outline -= QRegion(m_rect.adjusted(kThickness, kThickness, -kThickness, -kThickness));
        painter.setClipRegion(outline);
        painter.fillRect(m_rect, m_pattern);
    }

private:
    QRect m_rect;
    QBrush m_pattern;
};

CToolbarDialog::CToolbarDialog(const DialogTemplate& tpl, QWidget* parent, int toolbarResource,
                               ToolbarDockSide initialSide)
    : CSkinDialog(tpl, parent), m_toolbarResource(toolbarResource), m_initialSide(initialSide) {}

bool CToolbarDialog::OnInitDialog() {
    m_toolbar = new CSmartToolbar(this, this);
    m_toolbar->setProperty("controlId", kToolbarChildId);
    m_toolbar->SetDockSide(m_initialSide == DockHidden ? DockTop : m_initialSide);
    m_side = m_toolbar->DockSide();
    if (!m_toolbar->LoadToolbar(m_toolbarResource))
        return false;
    m_toolbar->MakeSeparator(kSeparatorIndex, kSeparatorWidth);
    connect(m_toolbar, &CSmartToolbar::commandTriggered, this, &CToolbarDialog::OnBarCommand);

    // Sized to fit the toolbar, hidden until the toolbar floats.
    m_floating = new CFloatToolbarDlg(this);
    const QSize bar = m_toolbar->LargestSize();
    m_floating->resize(bar.width() + 2 * CFloatToolbarDlg::kBorder,
                       CFloatToolbarDlg::kCaptionHeight + bar.height() + 2 * CFloatToolbarDlg::kBorder);
    m_outline = new TrackingOutline(this);
    // The constructor's side: a hidden bar takes no room until a dialog docks it.
    m_side = DockHidden;
    ApplyDockSide(m_initialSide);
    return true;
}

void CToolbarDialog::ApplyDockSide(ToolbarDockSide side) {
    if (!m_toolbar)
        return;
    if (side != DockFloating && m_toolbar->parentWidget() == m_floating) {
        m_floating->hide();
        m_toolbar->setParent(this);
    }
    m_toolbar->SetDockSide(side);

    QPoint offset(0, 0);
    QSize enlargement(0, 0);
    if (ToolbarDock::IsDocked(side)) {
        const QSize bar = m_toolbar->sizeHint();
        switch (side) {
        case DockTop:
            offset = QPoint(0, bar.height());
            enlargement = QSize(0, bar.height());
            break;
        case DockBottom:
            enlargement = QSize(0, bar.height());
            break;
        case DockLeft:
            offset = QPoint(bar.width(), 0);
            enlargement = QSize(bar.width(), 0);
            break;
        case DockRight:
            enlargement = QSize(bar.width(), 0);
            break;
        default:
            break;
        }
    }

    if (offset != m_offset) {
        const QPoint shift = offset - m_offset;
        for (QObject* child : children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (!w || w->isWindow() || w == m_toolbar || w == m_outline)
                continue;
            w->move(w->pos() + shift);
        }
    }
    m_side = side;
    if (enlargement != m_enlargement) {
        const QSize change = enlargement - m_enlargement;
        m_enlargement = enlargement;
        resize(size() + change);
        update();
    }
    m_offset = offset;

    if (side == DockFloating) {
        const bool wasHidden = m_floating->isHidden();
        m_floating->TakeToolbar(m_toolbar);
        // Centred on the dialog, unless a drop places it.
        if (wasHidden)
            m_floating->move(mapToGlobal(rect().center()) - m_floating->rect().center());
        m_floating->show();
        m_floating->raise();
    }
    LayoutBars();
}

void CToolbarDialog::LayoutBars() {
    if (!m_toolbar || !ToolbarDock::IsDocked(m_side) || m_toolbar->parentWidget() != this)
        return;
    const QSize bar = m_toolbar->sizeHint();
    switch (m_side) {
    case DockTop:
        m_toolbar->setGeometry(0, 0, width(), bar.height());
        break;
    case DockBottom:
        m_toolbar->setGeometry(0, height() - bar.height(), width(), bar.height());
        break;
    case DockLeft:
        m_toolbar->setGeometry(0, 0, bar.width(), height());
        break;
    case DockRight:
        m_toolbar->setGeometry(width() - bar.width(), 0, bar.width(), height());
        break;
    default:
        break;
    }
    m_toolbar->raise();
}

void CToolbarDialog::resizeEvent(QResizeEvent* e) {
    CSkinDialog::resizeEvent(e);
    LayoutBars();
}

int CToolbarDialog::OnToolbarCommand(int) {
    return 0;
}

void CToolbarDialog::OnBarCommand(int command) {
    if (m_toolbar->parentWidget() == m_floating)
        SendToolbarMessage(WM_TOOLBAR_COMMAND, static_cast<std::uint32_t>(command), nullptr);
    else
        OnToolbarCommand(command);
}

int CToolbarDialog::SendToolbarMessage(unsigned message, std::uint32_t wParam, const QPoint* point) {
    switch (message) {
    case WM_TOOLBAR_DRAG_BEGIN:
    case WM_TOOLBAR_DRAG_MOVE:
        if (point)
            Track(*point);
        return 0;
    case WM_TOOLBAR_DROP:
        Drop();
        return 0;
    case WM_TOOLBAR_FLOAT_CLOSED:
        m_pendingSide = DockHidden;
        ApplyDockSide(DockHidden);
        return 0;
    case WM_TOOLBAR_COMMAND:
        return OnToolbarCommand(static_cast<int>(wParam));
    default:
        return 0;
    }
}

void CToolbarDialog::Track(QPoint point) {
    if (!m_toolbar)
        return;
    const ToolbarDockSide side = ToolbarDock::SideAt(rect(), point);
    m_pendingSide = side;
    SetTracking(
        ToolbarDock::TrackingRect(side, point, m_toolbar->LargestSize(), m_floating->frameGeometry().size()));
}

void CToolbarDialog::SetTracking(const QRect& r) {
    m_tracking = r;
    if (m_outline)
        m_outline->SetRect(r);
}

void CToolbarDialog::Drop() {
    const QRect last = m_tracking;
    ApplyDockSide(m_pendingSide);
    if (m_pendingSide == DockFloating)
        m_floating->move(mapToGlobal(last.topLeft()));
    else
        setFocus();
    SetTracking(QRect());
}
