#pragma once

#include "app/MessageMap.h"
#include "setup/CellGrid.h"

#include <QImage>
#include <QWidget>
#include <array>

class SharedState;

// The motion detection area of the camera page: per camera a grid of motionGridSize x
// motionGridSize cells drawn over the camera's live picture, edited with the mouse (CellGrid).
// The connection thread posts the shown camera's frames here as WM_FRAME_READY with the shared
// frame packet, which is copied under the display thread's mutex. User-interface thread only.
class CDialogMotionArea : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb kSelectedColour = 0x50C000FF; // ARGB

    CDialogMotionArea(SharedState& state, QWidget* parent);

    // Every camera's grid, size x size cells (12 or 16).
    void Reset(int cameras, int gridSize, int recorderSlot);
    void ShowCamera(int camera);
    int Camera() const { return m_camera; }
    int GridSize() const { return m_gridSize; }
    CellGrid& Grid(int camera) { return m_grids[camera]; }
    const CellGrid& Grid(int camera) const { return m_grids[camera]; }
    // The last picture received, or a null image.
    const QImage& Picture() const { return m_picture; }
    // The rectangle of a cell in the control.
    QRect CellRect(int x, int y) const;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    void OnFrameReady(std::intptr_t packetAddress);
    QPoint CellAt(QPoint p) const;
    int CellWidth() const;
    int CellHeight() const;

    SharedState& m_state;
    MessageMap m_messages;
    std::array<CellGrid, 16> m_grids;
    int m_cameras = 0;
    int m_gridSize = 16;
    int m_camera = 0;
    int m_slot = -1;
    QImage m_picture;
};
