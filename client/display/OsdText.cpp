#include "display/OsdText.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace {
constexpr int kLabelChars = 38;
constexpr int kResolutionChars = 9;
constexpr int kDateTimeChars = 19;
constexpr int kTitleChars = 14;
const QColor kShadow(15, 15, 15);

// The usual fields are put down digit by digit, without the formatter; out-of-range fields take
// the formatter's way to the same text.
QString FormatDateTime(const _sDVR_DTIME& t) {
    if (t.day < 100 && t.month < 100 && t.year < 10000 && t.hour < 100 && t.minute < 100 && t.second < 100) {
        char16_t text[kDateTimeChars];
        const auto put = [&text](int at, int value, int digits) {
            for (int i = digits - 1; i >= 0; --i, value /= 10)
                text[at + i] = static_cast<char16_t>(u'0' + value % 10);
        };
        put(0, t.day, 2);
        text[2] = u'-';
        put(3, t.month, 2);
        text[5] = u'-';
        put(6, t.year, 4);
        text[10] = u' ';
        put(11, t.hour, 2);
        text[13] = u':';
        put(14, t.minute, 2);
        text[16] = u':';
        put(17, t.second, 2);
        return QString(reinterpret_cast<const QChar*>(text), kDateTimeChars);
    }
    return QString::asprintf("%02d-%02d-%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour, t.minute,
                             t.second)
        .left(kDateTimeChars);
}
} // namespace

QString OsdText::Resolution(int width, int height) {
    // Asked for every drawn frame, nearly always for the size asked for the time before.
    thread_local int lastWidth = -1;
    thread_local int lastHeight = -1;
    thread_local QString last;
    if (width != lastWidth || height != lastHeight) {
        last = QStringLiteral("%1x%2").arg(width).arg(height).left(kResolutionChars);
        lastWidth = width;
        lastHeight = height;
    }
    return last;
}

QString OsdText::DateTime(const _sDVR_DTIME& t) {
    // Every drawn frame asks for its time, and the cameras of a recorder mostly send the same
    // second one after the other: the last text is kept and shared.
    thread_local _sDVR_DTIME lastTime{};
    thread_local QString last;
    const auto same = [&t](const _sDVR_DTIME& o) {
        return o.day == t.day && o.month == t.month && o.year == t.year && o.hour == t.hour &&
               o.minute == t.minute && o.second == t.second;
    };
    if (last.isNull() || !same(lastTime)) {
        lastTime = t;
        last = FormatDateTime(t);
    }
    return last;
}

OsdText::Placements OsdText::Layout(const OsdBlock& block, const OsdSwitches& switches) {
    const QRect& d = block.division;
    // The division's right and bottom edges as the recorder-era rectangles have them: one past
    // the last pixel.
    const int right = d.left() + d.width();
    const int bottom = d.top() + d.height();
    Placements placed;
    if (switches.name)
        placed.push_back({block.title.left(kTitleChars), {d.left(), d.top()}});
    if (switches.resolution)
        placed.push_back({block.resolution, {right - block.resolutionInset, d.top()}});
    if (switches.serverName)
        placed.push_back(
            {block.label.left(std::min(kLabelChars, block.labelChars)), {d.left(), bottom - 20}});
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

OsdPainter::OsdPainter() : m_font(OsdText::Font()) {}

const QImage& OsdPainter::TextImage(const QString& text) {
    ++m_clock;
    if (auto found = m_cache.find(text); found != m_cache.end()) {
        found->second.lastUse = m_clock;
        return found->second.image;
    }
    if (m_cache.size() >= kCacheSize) {
        auto oldest = m_cache.begin();
        for (auto it = m_cache.begin(); it != m_cache.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse)
                oldest = it;
        m_cache.erase(oldest);
    }
    const QFontMetrics metrics(m_font);
    QImage image(metrics.horizontalAdvance(text) + 2, metrics.height() + 1,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setFont(m_font);
        const QPoint baseline(1, 1 + metrics.ascent());
        painter.setPen(kShadow);
        painter.drawText(baseline - QPoint(1, 1), text);
        painter.setPen(Qt::white);
        painter.drawText(baseline, text);
    }
    return m_cache.emplace(text, Entry{std::move(image), m_clock}).first->second.image;
}

void OsdPainter::Draw(QImage& target, const OsdBlock& block, const OsdSwitches& switches) {
    const OsdText::Placements texts = OsdText::Layout(block, switches);
    const QRect clip = block.division & target.rect();
    if (texts.empty() || clip.isEmpty())
        return;
    for (const OsdText::Placed& p : texts)
        if (!p.text.isEmpty())
            BlendOver(target, TextImage(p.text), p.topLeft - QPoint(1, 1), clip);
}

void OsdPainter::BlendOver(QImage& target, const QImage& text, QPoint at, const QRect& clip) {
    const QRect area = QRect(at, text.size()) & clip;
    if (area.isEmpty())
        return;
    // Source over a premultiplied source, rounded as the raster painter rounds, so the pixels
    // are the ones a painter would have left.
    const auto scaled = [](std::uint32_t x, std::uint32_t a) {
        std::uint32_t t = (x & 0xff00ff) * a;
        t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
        x = ((x >> 8) & 0xff00ff) * a;
        x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
        return x | t;
    };
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* d = reinterpret_cast<std::uint32_t*>(target.scanLine(y)) + area.left();
        const auto* s =
            reinterpret_cast<const std::uint32_t*>(text.constScanLine(y - at.y())) + (area.left() - at.x());
        for (int x = 0; x < area.width(); ++x) {
            const std::uint32_t source = s[x];
            const std::uint32_t alpha = source >> 24;
            if (alpha == 255)
                d[x] = source;
            else if (alpha != 0)
                d[x] = source + scaled(d[x], 255 - alpha);
        }
    }
}
