#pragma once

#include <QColor>
#include <QSlider>

// A track bar with a background colour of its own, so it blends into the dark toolbar. It starts
// with the button-face colour.
class CSliderCtrlEx : public QSlider {
    Q_OBJECT
public:
    explicit CSliderCtrlEx(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

    // Keeps the colour and repaints the slider at once with it.
    void SetBkColor(const QColor& colour);
    QColor BkColor() const { return m_background; }

private:
    QColor m_background;
};
