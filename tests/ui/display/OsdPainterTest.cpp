#include "display/OsdText.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cstdint>

namespace {

// A background with every channel value somewhere, so a blend rounded differently shows.
QImage Background(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    std::uint32_t seed = 12345;
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = qRgb(int(seed >> 24), int((seed >> 16) & 0xff), int((seed >> 8) & 0xff));
        }
    }
    return image;
}

// The texts blended straight into the image are the pixels a painter clipped to the division
// would have left, also where the division or the image cuts a text off.
TEST(OsdPainter, BlendsTheSamePixelsAPainterWould) {
    struct Case {
        const char* name;
        QRect division;
        bool covert;
    };
    const Case cases[] = {
        {"whole division", {10, 10, 212, 161}, false},
        {"narrow division cuts the title and the date", {5, 200, 60, 50}, false},
        {"division past the image's right and bottom edges", {300, 220, 212, 161}, true},
        {"covert", {0, 0, 352, 288}, true},
    };
    OsdPainter osd;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OsdBlock block;
        block.label = QStringLiteral("Server:Ubo Server 16");
        block.title = QStringLiteral("Gate West");
        block.resolution = OsdText::Resolution(704, 576);
        block.dateTime = QStringLiteral("15-12-2026 19:28:24");
        block.division = c.division;
        block.covert = c.covert;
        const OsdSwitches switches;

        QImage blended = Background({400, 300});
        QImage painted = blended.copy();
        osd.Draw(blended, block, switches);
        {
            QPainter painter(&painted);
            painter.setClipRect(block.division);
            for (const OsdText::Placed& p : OsdText::Layout(block, switches))
                painter.drawImage(p.topLeft - QPoint(1, 1), osd.TextImage(p.text));
        }
        ASSERT_NE(blended, Background({400, 300})) << "nothing was drawn";
        int differing = 0;
        for (int y = 0; y < blended.height(); ++y)
            for (int x = 0; x < blended.width(); ++x)
                differing += blended.pixel(x, y) != painted.pixel(x, y);
        EXPECT_EQ(differing, 0);
    }
}

} // namespace
