#include "app/CVideoAreaWidget.h"

#include "ClientBitmaps.h"
#include "ClientTemplates.h"
#include "app/MessagePosting.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
// The visible divisions of a layout: the zoomed one alone, or the first `count` records.
std::vector<int> VisibleDivisions(const SharedState& s) {
    const int count = s.liveDivisionCount.load();
    if (count == 1) {
        const int zoomed = s.liveZoomedDivision.load();
        return {zoomed >= 0 && zoomed < kDivisionCount ? zoomed : 0};
    }
    std::vector<int> visible;
    for (int i = 0; i < std::min(count, kDivisionCount); ++i)
        visible.push_back(i);
    return visible;
}
} // namespace

CVideoAreaWidget::CVideoAreaWidget(SharedState& state, ITreeMarker& marker, QWidget* parent)
    : QWidget(parent), m_state(state), m_marker(marker), m_noVideo(ClientBitmaps::LoadImage(IDB_NO_VIDEO)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_messages.On(WM_SET_DIVISIONS, [this](AppMessage& m) { OnSetDivisions(static_cast<int>(m.LParam())); });
    m_messages.On(WM_DIVISION_DBLCLICK, [this](AppMessage& m) {
        if (const int count = ZoomCountForDoubleClick(m_state, *m.LParamAs<const WinPoint>()))
            OnSetDivisions(count);
    });
    m_messages.On(WM_DIVISION_CLICK, [this](AppMessage& m) {
        const WinPoint p = *m.LParamAs<const WinPoint>();
        const int division = DivisionForClick(m_state, static_cast<HitKind>(m.WParam()), p);
        update();
        if (division >= 0) {
            m_contextPoint = p;
            PostToWindow(m_state.mainWindow, WM_DIVISION_CONTEXT_MENU, static_cast<std::uint32_t>(division),
                         reinterpret_cast<std::intptr_t>(&m_contextPoint));
        }
    });
    m_messages.On(WM_DIVISION_CLEAR, [this](AppMessage& m) {
        ClearDivision(m_state, static_cast<int>(m.WParam()), m_marker);
        update();
    });
    m_messages.On(WM_DISPLAY_REDRAW, [this](AppMessage&) { update(); });
    m_messages.On(WM_DISPLAY_REFRESH, [this](AppMessage&) { update(); });
}

void CVideoAreaWidget::SetAreas(const WinRect& liveArea, const WinRect& searchArea) {
    m_liveArea = liveArea;
    m_searchArea = searchArea;
}

bool CVideoAreaWidget::event(QEvent* e) {
    return m_messages.Dispatch(e) || QWidget::event(e);
}

void CVideoAreaWidget::OnSetDivisions(int count) {
    const DivisionCountChange change = ApplyDivisionCount(m_state, count, m_liveArea, m_searchArea);
    emit ptzControlsVisible(change.showPtzControls);
    update();
}

QRect CVideoAreaWidget::ToLocal(const WinRect& r) const {
    const QPoint topLeft = mapFromGlobal(QPoint(r.left, r.top));
    return QRect(topLeft, QSize(r.Width(), r.Height()));
}

void CVideoAreaWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int selected = m_state.lastHitDivision.load();
    for (int i : VisibleDivisions(m_state)) {
        const QRect r = ToLocal(m_state.divisions[i].rect.Load());
        // A one-pixel gap keeps neighbouring divisions apart.
        painter.drawImage(r.adjusted(0, 0, -1, -1), m_noVideo);
        if (i == selected && m_state.divisions[i].assigned.load()) {
            painter.setPen(QPen(Qt::white, 2));
            painter.drawRect(r.adjusted(1, 1, -2, -2));
        }
    }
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
