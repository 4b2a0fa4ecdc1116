#include "controls/CSliderCtrlEx.h"

#include <QApplication>

CSliderCtrlEx::CSliderCtrlEx(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent), m_background(QApplication::palette().color(QPalette::Button)) {
    setAutoFillBackground(true);
    SetBkColor(m_background);
}

void CSliderCtrlEx::SetBkColor(const QColor& colour) {
    m_background = colour;
    QPalette pal = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::Window, colour);
    setPalette(pal);
    repaint();
}
