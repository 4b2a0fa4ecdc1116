/*
 * Shows one camera's live picture under a grid of cells and lets the left mouse button edit which
 * cells are selected. Reset sets the camera count and grid size and has to come before ShowCamera,
 * which ignores each index while the count is zero. Frames come in as posted messages through
 * event to OnFrameReady, which keeps its own upright copy in m_picture. paintEvent combines that
 * copy with the grid of m_camera, and the mouse handlers turn a point into a cell and hand it to
 * the same grid.
 */
#include "setup/CDialogMotionArea.h"

#include "app/SharedState.h"
#include "display/CDisplayThread.h"
#include "display/FramePacket.h"

#include <QMouseEvent>
#include <QPainter>
#include <mutex>

CDialogMotionArea::CDialogMotionArea(SharedState& state, QWidget* parent) : QWidget(parent), m_state(state) {
    setAccessibleName(QStringLiteral("Motion area"));
    setMouseTracking(false);
    // Qt does not clear the background for this widget, so paintEvent has to cover every pixel;
    // its canvas has the full widget size and is filled first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_messages.On(WM_FRAME_READY, [this](AppMessage& m) { OnFrameReady(m.LParam()); });
}

void CDialogMotionArea::Reset(int cameras, int gridSize, int recorderSlot) {
    // m_grids has 16 entries, so the clamp keeps each camera index below m_cameras inside the
    // array.
    m_cameras = std::clamp(cameras, 0, 16);
    m_gridSize = gridSize;
    m_slot = recorderSlot;
    for (CellGrid& g : m_grids)
        g.Resize(gridSize, gridSize);
    m_camera = 0;
    m_picture = QImage();
    update();
}

void CDialogMotionArea::ShowCamera(int camera) {
    if (camera < 0 || camera >= m_cameras)
        return;
    // Ends a drag still open on the old camera, which would otherwise count as dragging when that
    // camera is shown again.
    m_grids[m_camera].Release();
    m_camera = camera;
    // The previous camera's picture does not belong under this camera's grid.
    m_picture = QImage();
    update();
}

bool CDialogMotionArea::event(QEvent* e) {
    if (m_messages.Dispatch(e, *this))
        return true;
    return QWidget::event(e);
}

void CDialogMotionArea::OnFrameReady(std::intptr_t packetAddress) {
    CDisplayThread* display = m_state.yuvDisplay.load();
    if (!display)
        display = m_state.rgbDisplay.load();
    if (!display || !packetAddress)
        return;
    // The packet is shared memory, so even its header is read only under the mutex. The display
    // thread serves here just to supply that mutex; without one the frame is dropped.
    const auto* packet = reinterpret_cast<const SharedFramePacket*>(packetAddress);
    std::lock_guard lock(display->FrameMutex());
    const int width = packet->header.width;
    const int height = packet->header.height;
    // A frame posted before a camera change can arrive after it, so slot and camera are compared
    // with what is shown now. The cast makes the size product std::size_t, so large dimensions do
    // not overflow int.
    if (packet->slot != m_slot || packet->header.camera != m_camera || width <= 0 || height <= 0 ||
        static_cast<std::size_t>(width) * height * 3 > kMaxPictureBytes)
        return;
    // Bottom-up BGR rows; 480- and 576-line pictures carry their two fields stacked, and the first
    // field is the whole picture at half height.
    const QImage bottomUp(packet->picture, width, height, width * 3, QImage::Format_BGR888);
    // bottomUp only wraps the shared buffer; mirrored makes a deep copy, which stays valid after
    // the mutex is released. A 576-line picture is then cut to 288 lines, while a 288-line one is
    // kept whole.
    QImage upright = bottomUp.mirrored(false, true);
    if (height > 288)
        upright = upright.copy(0, 0, width, height / 2);
    m_picture = std::move(upright);
    update();
}

int CDialogMotionArea::CellWidth() const {
    // Whole pixels only: a width of 352 with 12 cells gives 29 per cell, so the grid ends at 348
    // and the last 4 pixels lie outside it. Painting and hit testing share this value and
    // therefore agree.
    return m_gridSize > 0 ? width() / m_gridSize : 0;
}

int CDialogMotionArea::CellHeight() const {
    return m_gridSize > 0 ? height() / m_gridSize : 0;
}

QRect CDialogMotionArea::CellRect(int x, int y) const {
    return QRect(x * CellWidth(), y * CellHeight(), CellWidth(), CellHeight());
}

QPoint CDialogMotionArea::CellAt(QPoint p) const {
    return QPoint(CellGrid::CellOf(p.x(), CellWidth(), m_gridSize),
                  CellGrid::CellOf(p.y(), CellHeight(), m_gridSize));
}

void CDialogMotionArea::paintEvent(QPaintEvent*) {
    QImage canvas(size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(QColor(32, 32, 32));
    QPainter p(&canvas);
    if (!m_picture.isNull())
        p.drawImage(rect(), m_picture);
    if (m_state.cameraInfo.IsCovert(m_slot, m_camera)) {
        const QString covert = QStringLiteral("COVERT");
        QFont font = p.font();
        font.setBold(true);
        font.setPointSize(14);
        p.setFont(font);
        const QRect box = rect();
        p.setPen(QColor(0, 0, 0));
        p.drawText(box.translated(1, 1), Qt::AlignCenter, covert);
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, covert);
    }
    if (m_camera < m_cameras && m_gridSize > 0) {
        const CellGrid& grid = m_grids[m_camera];
        // The selection colour has alpha 0x50, 80 of 255, so the picture stays visible through
        // selected cells.
        for (int y = 0; y < m_gridSize; ++y)
            for (int x = 0; x < m_gridSize; ++x)
                if (grid.Selected(x, y))
                    p.fillRect(CellRect(x, y), QColor::fromRgba(kSelectedColour));
        p.setPen(QPen(QColor(0, 255, 0), 1));
        // Runs to m_gridSize inclusive, because n cells need n + 1 lines to close the right and
        // bottom edges.
        for (int i = 0; i <= m_gridSize; ++i) {
            p.drawLine(i * CellWidth(), 0, i * CellWidth(), m_gridSize * CellHeight());
            p.drawLine(0, i * CellHeight(), m_gridSize * CellWidth(), i * CellHeight());
        }
    }
    p.end();
    QPainter(this).drawImage(0, 0, canvas);
}

void CDialogMotionArea::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || m_camera >= m_cameras)
        return;
    const QPoint cell = CellAt(e->position().toPoint());
    if (m_grids[m_camera].Press(cell.x(), cell.y()))
        update();
}

void CDialogMotionArea::mouseMoveEvent(QMouseEvent* e) {
    if (m_camera >= m_cameras || !m_grids[m_camera].Dragging())
        return;
    // Outside the area the drag ends, as when the mouse leaves it.
    if (!rect().contains(e->position().toPoint())) {
        m_grids[m_camera].Release();
        return;
    }
    const QPoint cell = CellAt(e->position().toPoint());
    if (m_grids[m_camera].DragTo(cell.x(), cell.y()))
        update();
}

void CDialogMotionArea::mouseReleaseEvent(QMouseEvent*) {
    if (m_camera < m_cameras)
        m_grids[m_camera].Release();
}

void CDialogMotionArea::leaveEvent(QEvent*) {
    if (m_camera < m_cameras)
        m_grids[m_camera].Release();
}
