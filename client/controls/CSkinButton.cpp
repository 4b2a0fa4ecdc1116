#include "controls/CSkinButton.h"

#include "controls/CSkinDialog.h"

#include <QPainter>

CSkinButton::CSkinButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setAutoDefault(false);
}

void CSkinButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect r = rect();
    const int right = r.right();
    const int bottom = r.bottom();
    painter.fillRect(r, CSkinDialog::kBackground);

    const auto line = [&painter](const QColor& colour, int x1, int y1, int x2, int y2) {
        painter.setPen(colour);
        painter.drawLine(x1, y1, x2, y2);
    };
    // The outer rectangle: white at the top and left, black at the bottom and right.
    line(Qt::white, 0, 0, right, 0);
    line(Qt::white, 0, 0, 0, bottom);
    line(Qt::black, 0, bottom, right, bottom);
    line(Qt::black, right, 0, right, bottom);
    // The edge inside it: raised at rest, sunken while pressed.
    const bool sunken = isDown();
    const QColor light(0xff, 0xff, 0xff);
    const QColor shadow(0x80, 0x80, 0x80);
    const QColor& topLeft = sunken ? shadow : light;
    const QColor& bottomRight = sunken ? light : shadow;
    line(topLeft, 1, 1, right - 1, 1);
    line(topLeft, 1, 1, 1, bottom - 1);
    line(bottomRight, 1, bottom - 1, right - 1, bottom - 1);
    line(bottomRight, right - 1, 1, right - 1, bottom - 1);

    QRect textRect = r.adjusted(2, 2, -2, -2);
    if (sunken)
        textRect.translate(1, 1);
    painter.setPen(isEnabled() ? Qt::black : Qt::white);
    painter.setFont(font());
    const QString caption = text().left(kMaxTextLength).remove(QLatin1Char('&'));
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, caption);

    if (hasFocus()) {
        // Keyboard users need to see where Space and Enter go.
        QPen dots(Qt::black);
        dots.setStyle(Qt::DotLine);
        painter.setPen(dots);
        painter.drawRect(r.adjusted(4, 4, -5, -5));
    }
}
