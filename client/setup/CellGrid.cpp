/*
 * Holds on/off cells row by row in one vector and paints rectangles of them during a drag. Press
 * fixes the start cell and its state, then Press and DragTo share Fill, which reads that state
 * back from the start cell. Press has to come first, since DragTo does nothing outside a drag.
 */
#include "setup/CellGrid.h"

#include <algorithm>

void CellGrid::Resize(int columns, int rows) {
    m_columns = std::max(0, columns);
    m_rows = std::max(0, rows);
    m_cells.assign(static_cast<std::size_t>(m_columns * m_rows), false);
    // A drag can't outlive the resize, as its start cell may lie outside the new grid.
    m_dragging = false;
}

void CellGrid::SetAll(bool on) {
    std::fill(m_cells.begin(), m_cells.end(), on);
}

bool CellGrid::AnySelected() const {
    return std::find(m_cells.begin(), m_cells.end(), true) != m_cells.end();
}

int CellGrid::CellOf(int coordinate, int cellSize, int cells) {
    if (coordinate < 0 || cellSize <= 0 || cells <= 0)
        return -1;
    // The control's last pixels beyond whole cells belong to the last cell, not to one past it.
    return std::min(coordinate / cellSize, cells - 1);
}

bool CellGrid::Press(int x, int y) {
    if (x < 0 || y < 0 || x >= m_columns || y >= m_rows)
        return false;
    m_startX = x;
    m_startY = y;
    // A press during a drag moves the start cell but keeps that cell's state.
    if (!m_dragging)
        m_cells[Index(x, y)] = !m_cells[Index(x, y)];
    m_dragging = true;
    Fill(x, y);
    return true;
}

bool CellGrid::DragTo(int x, int y) {
    if (!m_dragging)
        return false;
    return Fill(x, y);
}

bool CellGrid::Fill(int x, int y) {
    if (x < 0 || y < 0)
        return false;
    // Past the far edge the drag holds to the last cell: x 12 of 10 columns becomes 9.
    x = std::min(x, m_columns - 1);
    y = std::min(y, m_rows - 1);
    const bool state = m_cells[Index(m_startX, m_startY)];
    bool changed = false;
    for (int row = std::min(y, m_startY); row <= std::max(y, m_startY); ++row)
        for (int col = std::min(x, m_startX); col <= std::max(x, m_startX); ++col)
            if (m_cells[Index(col, row)] != state) {
                m_cells[Index(col, row)] = state;
                changed = true;
            }
    return changed;
}
