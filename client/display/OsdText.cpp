#include "display/OsdText.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int kLabelChars = 38;
constexpr int kResolutionChars = 9;
constexpr int kDateTimeChars = 19;
constexpr int kTitleChars = 14;
const QColor kShadow(15, 15, 15);
} // namespace

QString OsdText::Resolution(int width, int height) {
    return QStringLiteral("%1x%2").arg(width).arg(height).left(kResolutionChars);
}

QString OsdText::DateTime(const _sDVR_DTIME& t) {
    return QString::asprintf("%02d-%02d-%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour, t.minute,
                             t.second)
        .left(kDateTimeChars);
}

std::vector<OsdText::Placed> OsdText::Layout(const OsdBlock& block, const OsdSwitches& switches) {
    const QRect& d = block.division;
    // The division's right and bottom edges as the recorder-era rectangles have them: one past
    // the last pixel.
    const int right = d.left() + d.width();
    const int bottom = d.top() + d.height();
    std::vector<Placed> placed;
    if (switches.name)
        placed.push_back({block.title.left(kTitleChars), {d.left(), d.top()}});
    if (switches.resolution)
        placed.push_back({block.resolution, {right - 60, d.top()}});
    if (switches.serverName)
        placed.push_back({block.label.left(kLabelChars), {d.left(), bottom - 20}});
    if (switches.date)
        placed.push_back({block.dateTime, {d.left(), bottom - 40}});
    if (block.covert)
        placed.push_back(
            {QStringLiteral("COVERT"), {d.left() + d.width() / 2 - 30, d.top() + d.height() / 2}});
    return placed;
}

QFont OsdText::Font() {
    // Height 16 is the height of the character cell (ascent and descent), as the recorder-era
    // font request means it: an em of 14 pixels in Arial's metrics.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    font.setBold(true);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

void OsdText::Draw(QPainter& painter, const QFont& font, const OsdBlock& block, const OsdSwitches& switches) {
    const std::vector<Placed> texts = Layout(block, switches);
    if (texts.empty())
        return;
    painter.save();
    painter.setClipRect(block.division);
    painter.setFont(font);
    const int ascent = painter.fontMetrics().ascent();
    for (const Placed& p : texts) {
        if (p.text.isEmpty())
            continue;
        const QPoint baseline(p.topLeft.x(), p.topLeft.y() + ascent);
        painter.setPen(kShadow);
        painter.drawText(baseline - QPoint(1, 1), p.text);
        painter.setPen(Qt::white);
        painter.drawText(baseline, p.text);
    }
    painter.restore();
}
