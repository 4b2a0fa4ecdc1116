#include "controls/CColorStatic.h"

#include <QApplication>

CColorStatic::CColorStatic(const QString& text, QWidget* parent)
    : QLabel(text, parent), m_background(QApplication::palette().color(QPalette::Button)) {
    setAutoFillBackground(true);
    ApplyColours();
}

void CColorStatic::SetBkColor(const QColor& colour) {
    m_background = colour;
    ApplyColours();
    repaint();
}

void CColorStatic::SetTextColor(const QColor& colour) {
    m_text = colour;
    ApplyColours();
    repaint();
}

void CColorStatic::ApplyColours() {
    QPalette pal = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Window, m_background);
        pal.setColor(group, QPalette::WindowText, m_text);
    }
    setPalette(pal);
}
