#pragma once

#include <QPoint>
#include <QScrollArea>
#include <vector>

class QLineEdit;

// A panel of one row of controls per camera, rows 30 pixels apart, that scrolls vertically when
// the rows do not fit: with its scroll bar, the mouse wheel, or by dragging the panel with the
// left button. Each row starts with a read-only box showing the camera number (1-based). The
// camera page's three panels derive from it and add their controls to each row.
class CSetupRowPanel : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kRowPitch = 30;
    static constexpr int kRowHeight = 22;

    explicit CSetupRowPanel(QWidget* parent);

    // What screen readers call the panel and the rows it scrolls.
    void SetName(const QString& name);
    // Removes every row and builds `cameras` new ones.
    void Rebuild(int cameras);
    int Rows() const { return m_rows; }

protected:
    // Adds the controls of one row after its number box, at x = `left`; returns nothing.
    virtual void BuildRow(int camera, QWidget* content, int left, int top) = 0;
    virtual void ClearRows() = 0;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* m_content = nullptr;
    int m_rows = 0;
    bool m_dragging = false;
    QPoint m_dragStart;
    int m_scrollStart = 0;
};
