#pragma once

#include <vector>

// A grid of selectable cells edited with the mouse, as the motion area and the schedule grid do:
// pressing a cell starts a drag and inverts that cell; dragging gives every cell of the rectangle
// between the start cell and the current one the start cell's new state; releasing ends the drag.
// Plain logic: the widgets turn points into cells and draw.
class CellGrid {
public:
    CellGrid(int columns = 0, int rows = 0) { Resize(columns, rows); }
    void Resize(int columns, int rows);
    int Columns() const { return m_columns; }
    int Rows() const { return m_rows; }

    bool Selected(int x, int y) const { return m_cells[Index(x, y)]; }
    void SetSelected(int x, int y, bool on) { m_cells[Index(x, y)] = on; }
    void SetAll(bool on);
    bool AnySelected() const;

    // The cell under a point of a control whose cells are cellWidth x cellHeight: a negative
    // coordinate gives -1, and a point on or past the far edge is held to the last cell.
    static int CellOf(int coordinate, int cellSize, int cells);

    // Mouse handling in cells; false when nothing changed.
    bool Press(int x, int y);
    bool DragTo(int x, int y);
    void Release() { m_dragging = false; }
    bool Dragging() const { return m_dragging; }

private:
    int Index(int x, int y) const { return y * m_columns + x; }
    bool Fill(int x, int y);

    int m_columns = 0, m_rows = 0;
    std::vector<bool> m_cells;
    bool m_dragging = false;
    int m_startX = 0, m_startY = 0;
};
