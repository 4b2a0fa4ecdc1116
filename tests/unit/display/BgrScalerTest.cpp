// The RGB display's scaler against a straightforward floating-point version of the same filter (a
// triangle as wide as the larger of one source pixel and one output pixel's footprint, edges
// repeated), on the picture sizes recorders send into the sizes divisions have; and what it must
// never do: write outside its rectangle, or read the lower field of a two-field picture.
#include "display/BgrScaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr std::uint8_t kGuard = 0xA5;
// The lower field of a two-field picture, which must never show: a colour the upper never has.
constexpr std::uint8_t kLowerField[3] = {255, 0, 255};

// A bottom-up B, G, R picture whose top `shown` rows (as seen) hold gradients with noise, and
// whose other rows are kLowerField.
std::vector<std::uint8_t> Picture(int width, int height, int shown) {
    std::vector<std::uint8_t> p(std::size_t(width) * height * 3);
    std::uint32_t noise = 12345;
    for (int seen = 0; seen < height; ++seen) {
        std::uint8_t* row = p.data() + std::size_t(height - 1 - seen) * width * 3;
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            for (int c = 0; c < 3; ++c) {
                const int value = c == 0 ? x * 255 / width : c == 1 ? seen * 255 / height : int(noise >> 24);
                row[x * 3 + c] = seen < shown ? std::uint8_t(std::clamp(value, 0, 200)) : kLowerField[c];
            }
        }
    }
    return p;
}

// The filter's weights along one axis for output i, by source index (edges repeated).
std::vector<double> Weights(int i, int srcSize, int dstSize) {
    const double scale = double(srcSize) / dstSize;
    const double radius = std::max(1.0, scale);
    const double centre = (i + 0.5) * scale - 0.5;
    std::vector<double> w(srcSize, 0.0);
    double sum = 0;
    for (int j = int(std::floor(centre - radius)); j <= int(std::ceil(centre + radius)); ++j) {
        const double weight = std::max(0.0, 1.0 - std::abs(j - centre) / radius);
        w[std::clamp(j, 0, srcSize - 1)] += weight;
        sum += weight;
    }
    for (double& v : w)
        v /= sum;
    return w;
}

// The reference: every output pixel as a weighted sum over the shown rows, in doubles.
std::vector<std::uint8_t> Reference(const std::vector<std::uint8_t>& picture, int width, int height,
                                    int shown, int dstWidth, int dstHeight) {
    std::vector<std::uint8_t> out(std::size_t(dstWidth) * dstHeight * 4);
    std::vector<std::vector<double>> columns;
    for (int x = 0; x < dstWidth; ++x)
        columns.push_back(Weights(x, width, dstWidth));
    for (int y = 0; y < dstHeight; ++y) {
        const std::vector<double> rows = Weights(y, shown, dstHeight);
        for (int x = 0; x < dstWidth; ++x)
            for (int c = 0; c < 3; ++c) {
                double v = 0;
                for (int seen = 0; seen < shown; ++seen) {
                    if (rows[seen] == 0)
                        continue;
                    const std::uint8_t* row = picture.data() + std::size_t(height - 1 - seen) * width * 3;
                    for (int sx = 0; sx < width; ++sx)
                        v += rows[seen] * columns[x][sx] * row[sx * 3 + c];
                }
                out[(std::size_t(y) * dstWidth + x) * 4 + c] = std::uint8_t(std::lround(v));
            }
    }
    return out;
}

struct SizeCase {
    int width, height, dstWidth, dstHeight;
    // Each product drops its fraction below 1/256 of a level: a few hundred source pixels averaged
    // into one (shrinking to a dot) lose a few levels; a division's handful, nothing that rounds.
    int tolerance = 1;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height << " into " << c.dstWidth << "x" << c.dstHeight;
}

class BgrScalerSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(BgrScalerSizes, MatchesTheReferenceFromTheUpperFieldAndStaysInItsRectangle) {
    const SizeCase c = GetParam();
    // 480- and 576-line pictures are two fields; the display shows the upper one.
    const int shown = (c.height == 480 || c.height == 576) ? c.height / 2 : c.height;
    const auto picture = Picture(c.width, c.height, shown);

    // The target rectangle inside a larger image, at an odd place, the rest a guard pattern.
    constexpr int kMargin = 5;
    const int stride = (c.dstWidth + 2 * kMargin) * 4 + 12;
    std::vector<std::uint8_t> image(std::size_t(stride) * (c.dstHeight + 2 * kMargin), kGuard);
    std::uint8_t* target = image.data() + std::size_t(kMargin) * stride + (kMargin + 1) * 4;

    BgrScaler scaler;
    ASSERT_TRUE(
        scaler.Scale(picture.data(), c.width, c.height, shown, target, stride, c.dstWidth, c.dstHeight));
    // Twice: the kept weights give the same picture.
    ASSERT_TRUE(
        scaler.Scale(picture.data(), c.width, c.height, shown, target, stride, c.dstWidth, c.dstHeight));

    const auto expected = Reference(picture, c.width, c.height, shown, c.dstWidth, c.dstHeight);
    int worst = 0;
    for (int y = 0; y < c.dstHeight; ++y)
        for (int x = 0; x < c.dstWidth; ++x) {
            const std::uint8_t* got = target + std::size_t(y) * stride + x * 4;
            const std::uint8_t* want = expected.data() + (std::size_t(y) * c.dstWidth + x) * 4;
            for (int ch = 0; ch < 3; ++ch)
                worst = std::max(worst, std::abs(int(got[ch]) - int(want[ch])));
            ASSERT_EQ(got[3], 255) << "alpha at " << x << "," << y;
        }
    EXPECT_LE(worst, c.tolerance);

    // Outside the rectangle nothing changed.
    for (int y = 0; y < c.dstHeight + 2 * kMargin; ++y)
        for (int xb = 0; xb < stride; ++xb) {
            const int column = xb - (kMargin + 1) * 4;
            const bool inside =
                y >= kMargin && y < kMargin + c.dstHeight && column >= 0 && column < c.dstWidth * 4;
            if (!inside) {
                ASSERT_EQ(image[std::size_t(y) * stride + xb], kGuard)
                    << "written at byte " << xb << " of row " << y;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(RecorderSizesIntoDivisions, BgrScalerSizes,
                         ::testing::Values(SizeCase{704, 576, 212, 161}, SizeCase{704, 480, 212, 161},
                                           SizeCase{352, 288, 212, 161}, SizeCase{352, 240, 212, 161},
                                           SizeCase{704, 576, 848, 644}, SizeCase{352, 240, 848, 644},
                                           SizeCase{704, 288, 211, 159}, SizeCase{352, 288, 283, 215},
                                           SizeCase{704, 240, 1, 1, 4}, SizeCase{352, 240, 3, 7, 2},
                                           SizeCase{352, 288, 352, 288}, SizeCase{704, 576, 704, 288},
                                           SizeCase{5, 3, 9, 2}));

TEST(BgrScaler, OneToOneIsAnExactCopy) {
    const auto picture = Picture(352, 240, 240);
    std::vector<std::uint8_t> out(std::size_t(352) * 240 * 4);
    BgrScaler scaler;
    ASSERT_TRUE(scaler.Scale(picture.data(), 352, 240, 240, out.data(), 352 * 4, 352, 240));
    for (int seen = 0; seen < 240; ++seen)
        for (int x = 0; x < 352; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(out[(std::size_t(seen) * 352 + x) * 4 + c],
                          picture[(std::size_t(239 - seen) * 352 + x) * 3 + c])
                    << x << "," << seen;
}

TEST(BgrScaler, RefusesEmptySizesAndMoreRowsThanThePictureHas) {
    std::vector<std::uint8_t> picture(16 * 16 * 3), out(16 * 16 * 4);
    BgrScaler scaler;
    EXPECT_FALSE(scaler.Scale(picture.data(), 16, 8, 9, out.data(), 64, 16, 16));
    EXPECT_FALSE(scaler.Scale(picture.data(), 0, 16, 16, out.data(), 64, 16, 16));
    EXPECT_FALSE(scaler.Scale(picture.data(), 16, 16, 16, out.data(), 64, 0, 16));
    EXPECT_FALSE(scaler.Scale(nullptr, 16, 16, 16, out.data(), 64, 16, 16));
}

} // namespace
