#pragma once
// Pictures as the operator sees them, and the picture files a test reads back by their own
// headers: BMP and JPEG, with the measures that hold two pictures of any sizes against each other.
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

// A picture as the operator sees it: top row first, R, G, B bytes.
struct Rgb {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bytes;
    const std::uint8_t* At(int x, int y) const { return bytes.data() + (std::size_t(y) * width + x) * 3; }
};

inline Rgb FromImage(const QImage& image) {
    Rgb p{image.width(), image.height(),
          std::vector<std::uint8_t>(std::size_t(image.width()) * image.height() * 3)};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            std::uint8_t* out = p.bytes.data() + (std::size_t(y) * p.width + x) * 3;
            out[0] = std::uint8_t(qRed(c)), out[1] = std::uint8_t(qGreen(c)), out[2] = std::uint8_t(qBlue(c));
        }
    return p;
}

inline std::uint32_t U32(const QByteArray& b, int at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | std::uint8_t(b[at + i]);
    return v;
}
inline std::uint16_t U16(const QByteArray& b, int at) {
    return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}

// The pixels of a 24-bit bottom-up BMP file, as read by its own headers.
inline Rgb ReadBmp(const QByteArray& file) {
    Rgb p;
    if (file.size() < 54)
        return p;
    p.width = int(U32(file, 18));
    p.height = int(U32(file, 22));
    const int rowSize = (p.width * 24 + 31) / 32 * 4;
    const int offset = int(U32(file, 10));
    if (file.size() < offset + qsizetype(rowSize) * p.height)
        return {};
    p.bytes.resize(std::size_t(p.width) * p.height * 3);
    for (int y = 0; y < p.height; ++y) {
        const char* row = file.constData() + offset + std::size_t(p.height - 1 - y) * rowSize;
        for (int x = 0; x < p.width; ++x) {
            std::uint8_t* out = p.bytes.data() + (std::size_t(y) * p.width + x) * 3;
            out[0] = std::uint8_t(row[x * 3 + 2]), out[1] = std::uint8_t(row[x * 3 + 1]);
            out[2] = std::uint8_t(row[x * 3]);
        }
    }
    return p;
}

inline Rgb DecodeJpeg(const QString& path) {
    Rgb p;
    std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!f)
        return p;
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    p.width = int(info.output_width);
    p.height = int(info.output_height);
    p.bytes.resize(std::size_t(p.width) * p.height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = p.bytes.data() + std::size_t(info.output_scanline) * p.width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(f);
    return p;
}

// The mean colour of a block given as shares of the picture's width and height.
inline std::array<double, 3> Mean(const Rgb& p, double left, double top, double right, double bottom) {
    std::array<double, 3> sum{};
    int n = 0;
    for (int y = int(top * p.height); y < int(bottom * p.height); ++y)
        for (int x = int(left * p.width); x < int(right * p.width); ++x, ++n)
            for (int c = 0; c < 3; ++c)
                sum[c] += p.At(x, y)[c];
    for (double& s : sum)
        s /= std::max(n, 1);
    return sum;
}

// How far apart two pictures of any sizes are: the mean difference of the colours of a grid of
// blocks over their middle, where neither the on-screen texts nor the stamps stand.
inline double Apart(const Rgb& a, const Rgb& b) {
    constexpr int kColumns = 8, kRows = 5;
    constexpr double kTop = 0.15, kBottom = 0.8;
    double total = 0;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            const double l = double(column) / kColumns, r = double(column + 1) / kColumns;
            const double t = kTop + (kBottom - kTop) * row / kRows,
                         bt = kTop + (kBottom - kTop) * (row + 1) / kRows;
            const auto ma = Mean(a, l, t, r, bt), mb = Mean(b, l, t, r, bt);
            for (int c = 0; c < 3; ++c)
                total += std::abs(ma[c] - mb[c]);
        }
    return total / (kColumns * kRows * 3);
}

// How much a picture varies over its middle (the camera's gradient, not a flat fill).
inline double Spread(const Rgb& p) {
    const auto left = Mean(p, 0.05, 0.2, 0.2, 0.35), right = Mean(p, 0.8, 0.6, 0.95, 0.75);
    return std::abs(left[0] - right[0]) + std::abs(left[1] - right[1]) + std::abs(left[2] - right[2]);
}
