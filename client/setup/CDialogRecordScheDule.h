#pragma once

#include "setup/CellGrid.h"

#include <QWidget>
#include <array>
#include <vector>

class QPushButton;

// The record page's schedule grid: per camera 8 rows (Sunday .. Saturday, then "Everyday") by 24
// hours, each cell with its recording kinds (a cell code) and a selected flag. "Daily" mode shows
// the "Everyday" row alone, "Weekly" the seven weekdays. Cells are selected with the mouse as in
// the motion area, a row at a time with the row buttons, or all with "Select All".
class CDialogRecordScheDule : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRows = 8;
    static constexpr int kHours = 24;
    static constexpr int kEveryday = 7;

    explicit CDialogRecordScheDule(QWidget* parent);

    void Reset(int cameras);
    void ShowCamera(int camera);
    void SetDaily(bool daily);
    int Camera() const { return m_camera; }
    bool Daily() const { return m_daily; }

    int Code(int camera, int day, int hour) const { return m_codes[camera][day][hour]; }
    void SetCode(int camera, int day, int hour, int code) { m_codes[camera][day][hour] = code; }
    const CellGrid& Selection(int camera) const { return m_selection[camera]; }
    // The shown camera's selected cells, by row then hour, as (day, hour).
    std::vector<std::pair<int, int>> SelectedCells() const;
    // Every cell of the shown camera that is selected and visible gets `code`... per kind.
    void SetKindOfSelected(int kind, bool on);

    // The cell of the shown grid under a point, as (hour, day); (-1, -1) outside.
    QPoint CellAt(QPoint p) const;
    QRect CellRect(int hour, int day) const;
    QPushButton* RowButton(int day) const { return m_rowButtons[day]; }
    QPushButton* SelectAllButton() const { return m_selectAll; }

signals:
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    std::vector<int> ShownRows() const;
    int ShownIndexOf(int day) const;
    void Layout();
    void ToggleRow(int day);
    void ToggleAll();
    void UpdateSelectAllText();
    QRect GridRect() const;

    int m_cameras = 0;
    int m_camera = 0;
    bool m_daily = false;
    std::array<std::array<std::array<int, kHours>, kRows>, 16> m_codes{};
    std::array<CellGrid, 16> m_selection;
    std::array<QPushButton*, kRows> m_rowButtons{};
    QPushButton* m_selectAll = nullptr;
};
