#include "display/StaleMark.h"

#include "display/OsdText.h"

#include <QFontMetrics>
#include <QPainter>

QString StaleMark::Text(int seconds) {
    if (seconds < 60)
        return QStringLiteral("No picture for %1 s").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("No picture for %1 min %2 s")
            .arg(seconds / 60)
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("No picture for %1 h %2 min")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'));
}

QRect StaleMark::Draw(QPainter& painter, const QRect& division, int seconds) {
    const QString text = Text(seconds);
    const QFont font = OsdText::Font();
    const QFontMetrics metrics(font);
    const int width = std::min(metrics.horizontalAdvance(text) + 16, division.width());
    const int height = std::min(metrics.height() + 6, division.height());
    const QRect band(division.left() + (division.width() - width) / 2,
                     division.top() + (division.height() - height) / 2, width, height);
    painter.save();
    painter.setClipRect(division);
    painter.fillRect(band, QColor::fromRgb(kBandRgb));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(band, Qt::AlignCenter, text);
    painter.restore();
    return band;
}
