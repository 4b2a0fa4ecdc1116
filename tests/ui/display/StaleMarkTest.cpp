// The mark over a frozen live picture: what it says, and how it lies over the picture.
#include "display/StaleMark.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

TEST(StaleMark, TextSaysHowLongThePictureIsOld) {
    const std::pair<int, const char*> cases[] = {
        {3, "No picture for 3 s"},
        {59, "No picture for 59 s"},
        {60, "No picture for 1 min 00 s"},
        {245, "No picture for 4 min 05 s"},
        {3599, "No picture for 59 min 59 s"},
        {3600, "No picture for 1 h 00 min"},
        {7380, "No picture for 2 h 03 min"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(StaleMark::Text(seconds), QString::fromLatin1(text));
}

// The band is opaque: drawn again each second over the same picture, it shows only the new age,
// and it stays inside its division.
TEST(StaleMark, BandLiesOpaqueAcrossTheDivisionsMiddle) {
    for (const QRect division : {QRect(212, 161, 212, 161), QRect(0, 0, 60, 12)}) {
        SCOPED_TRACE(division.width());
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(Qt::green);
        QRect band;
        {
            QPainter painter(&image);
            StaleMark::Draw(painter, division, 9);
            band = StaleMark::Draw(painter, division, 10);
        }
        EXPECT_TRUE(division.contains(band));
        EXPECT_LE(std::abs(band.center().y() - division.center().y()), 1);
        EXPECT_LE(std::abs(band.center().x() - division.center().x()), 1);
        int red = 0, white = 0, green = 0;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x) {
                const QRgb p = image.pixel(x, y);
                red += (p & 0xFFFFFF) == StaleMark::kBandRgb;
                white += qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200;
                green += p == qRgb(0, 255, 0);
            }
        EXPECT_EQ(green, 0) << "the picture shows through the band";
        EXPECT_GT(red, band.width() * band.height() / 4);
        if (division.width() > 100) {
            EXPECT_GT(white, 20);
        }
        EXPECT_EQ(image.pixel(division.left() - 1 < 0 ? division.right() + 1 : division.left() - 1,
                              division.center().y()),
                  qRgb(0, 255, 0));
    }
}

} // namespace
