#include "display/YuvScaler.h"

#include <QImage>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A flat packed 4:2:2 picture.
std::vector<std::uint8_t> Flat(int width, int height, int y, int u, int v) {
    std::vector<std::uint8_t> picture(std::size_t(width) * height * 2);
    for (std::size_t i = 0; i < picture.size(); i += 4) {
        picture[i] = std::uint8_t(y);
        picture[i + 1] = std::uint8_t(u);
        picture[i + 2] = std::uint8_t(y);
        picture[i + 3] = std::uint8_t(v);
    }
    return picture;
}

void ExpectNear(QRgb actual, QColor expected, int tolerance, const char* what) {
    EXPECT_NEAR(qRed(actual), expected.red(), tolerance) << what;
    EXPECT_NEAR(qGreen(actual), expected.green(), tolerance) << what;
    EXPECT_NEAR(qBlue(actual), expected.blue(), tolerance) << what;
}

struct ColourCase {
    const char* name;
    int y, u, v;
    QColor rgb; // studio-swing BT.601
};

class YuvScalerAlgorithms : public ::testing::TestWithParam<YuvScaler::Algorithm> {};

TEST_P(YuvScalerAlgorithms, FillsOnlyTheTargetRectangleWithTheConvertedColour) {
    const ColourCase cases[] = {
        {"black", 16, 128, 128, QColor(0, 0, 0)},
        {"white", 235, 128, 128, QColor(255, 255, 255)},
        {"red", 81, 90, 240, QColor(255, 0, 0)},
        {"covert blue", 0x28, 0xEF, 0x6D, QColor(0, 0, 251)},
    };
    YuvScaler scaler(GetParam());
    // The same colours from packed 4:2:2 and from planar 4:2:0 (the recorder library's layout).
    for (const bool planar : {false, true})
        for (const ColourCase& c : cases) {
            QImage image(400, 300, QImage::Format_RGB32);
            image.fill(QColor(1, 2, 3));
            const QRect target(50, 40, 212, 161);
            std::uint8_t* dst = image.bits() + target.top() * image.bytesPerLine() + target.left() * 4;
            if (planar) {
                const std::vector<std::uint8_t> y(352 * 288, c.y), u(176 * 144, c.u), v(176 * 144, c.v);
                ASSERT_TRUE(scaler.ScaleYuv420(y.data(), 352, u.data(), v.data(), 176, 352, 288, dst,
                                               int(image.bytesPerLine()), target.width(), target.height()))
                    << c.name;
            } else {
                const auto picture = Flat(352, 288, c.y, c.u, c.v);
                ASSERT_TRUE(scaler.Scale(picture.data(), 352 * 2, 352, 288, dst, int(image.bytesPerLine()),
                                         target.width(), target.height()))
                    << c.name;
            }
            for (QPoint p : {target.topLeft(), target.bottomRight(), target.center(),
                             QPoint(target.right(), target.top())})
                ExpectNear(image.pixel(p), c.rgb, 3, c.name);
            for (QPoint p : {target.topLeft() - QPoint(1, 0), target.topLeft() - QPoint(0, 1),
                             target.bottomRight() + QPoint(1, 0), target.bottomRight() + QPoint(0, 1)})
                EXPECT_EQ(image.pixel(p), QColor(1, 2, 3).rgb()) << c.name;
        }
}

INSTANTIATE_TEST_SUITE_P(BothAlgorithms, YuvScalerAlgorithms,
                         ::testing::Values(YuvScaler::Algorithm::FastBilinear,
                                           YuvScaler::Algorithm::Bilinear));

TEST(YuvScaler, KeepsOneContextPerSizeAndDropsTheLeastRecentlyUsed) {
    YuvScaler scaler;
    const auto picture = Flat(64, 48, 100, 128, 128);
    std::vector<std::uint8_t> out(256 * 256 * 4);
    const auto scale = [&](int w, int h) {
        return scaler.Scale(picture.data(), 128, 64, 48, out.data(), 1024, w, h);
    };
    ASSERT_TRUE(scale(32, 24));
    ASSERT_TRUE(scale(32, 24));
    EXPECT_EQ(scaler.CachedContexts(), 1);
    for (int i = 0; i < YuvScaler::kCacheSize + 3; ++i)
        ASSERT_TRUE(scale(40 + i, 30));
    EXPECT_EQ(scaler.CachedContexts(), YuvScaler::kCacheSize);
}

TEST(YuvScaler, NeverWritesPastTheTargetRectangle) {
    // Every width a division can have, placed at every pixel alignment, with a guard band around.
    const auto picture = Flat(352, 288, 200, 100, 160);
    for (auto algorithm : {YuvScaler::Algorithm::FastBilinear, YuvScaler::Algorithm::Bilinear}) {
        YuvScaler scaler(algorithm);
        for (int width = 1; width <= 70; ++width) {
            for (int offset = 0; offset < 4; ++offset) {
                const int height = 5;
                const int stride = (width + 40) * 4;
                std::vector<std::uint8_t> image(std::size_t(stride) * (height + 2), 0xAB);
                std::uint8_t* dst = image.data() + stride + (8 + offset) * 4;
                ASSERT_TRUE(scaler.Scale(picture.data(), 704, 352, 288, dst, stride, width, height));
                int outside = 0;
                for (std::size_t i = 0; i < image.size(); ++i) {
                    const std::ptrdiff_t at = image.data() + i - dst;
                    const bool inside = at >= 0 && at / stride < height && at % stride < width * 4;
                    outside += (!inside && image[i] != 0xAB) ? 1 : 0;
                }
                EXPECT_EQ(outside, 0) << "width " << width << " offset " << offset;
            }
        }
    }
}

// Told how much image follows the target, the scaler writes straight into the image: the result
// must be the work area's to the byte, inside the target and out, wherever the target lies - in
// the middle of a row, against the row's end (its block reaches into the next row), on the last
// row against the image's end, or across the whole width.
TEST(YuvScaler, WritingStraightIntoTheImageGivesTheWorkAreasResult) {
    constexpr int kWidth = 64, kHeight = 48;
    std::vector<std::uint8_t> planes(kWidth * kHeight * 3 / 2);
    for (std::size_t i = 0; i < planes.size(); ++i)
        planes[i] = std::uint8_t(i * 7 + i / kWidth * 13);
    const std::uint8_t* y = planes.data();
    const std::uint8_t* u = y + kWidth * kHeight;
    const std::uint8_t* v = u + kWidth * kHeight / 4;

    struct Place {
        const char* name;
        int imageWidth, imageHeight, left, top;
    };
    YuvScaler direct, viaWork;
    for (int width : {1, 7, 9, 17, 33, 50, 53, 70}) {
        const int height = 6;
        const Place places[] = {
            {"middle", width * 3, height * 3, width, height},
            {"row end", width * 3, height * 3, width * 2, height},
            {"image end", width * 3, height * 3, width * 2, height * 2},
            {"whole width", width, height * 2, 0, 0},
        };
        for (const Place& p : places) {
            SCOPED_TRACE(std::string(p.name) + ", width " + std::to_string(width));
            const int stride = p.imageWidth * 4;
            std::vector<std::uint8_t> a(std::size_t(stride) * p.imageHeight, 0xAB), b = a;
            const std::size_t at = std::size_t(p.top) * stride + std::size_t(p.left) * 4;
            ASSERT_TRUE(direct.ScaleYuv420(y, kWidth, u, v, kWidth / 2, kWidth, kHeight, a.data() + at,
                                           stride, width, height, a.size() - at));
            ASSERT_TRUE(viaWork.ScaleYuv420(y, kWidth, u, v, kWidth / 2, kWidth, kHeight, b.data() + at,
                                            stride, width, height));
            EXPECT_EQ(a, b);
        }
    }
}

TEST(YuvScaler, RefusesPicturesItCannotScale) {
    YuvScaler scaler;
    const auto picture = Flat(64, 48, 100, 128, 128);
    std::vector<std::uint8_t> out(64 * 48 * 4);
    EXPECT_FALSE(scaler.Scale(picture.data(), 128, 63, 48, out.data(), 256, 64, 48)); // odd width
    EXPECT_FALSE(scaler.Scale(picture.data(), 128, 64, 0, out.data(), 256, 64, 48));
    EXPECT_FALSE(scaler.Scale(picture.data(), 128, 64, 48, out.data(), 256, 0, 48));
    EXPECT_FALSE(scaler.Scale(nullptr, 128, 64, 48, out.data(), 256, 64, 48));
    EXPECT_TRUE(scaler.Probe());
}

} // namespace
