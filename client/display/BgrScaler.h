#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Scales the RGB display's pictures (bottom-up rows of B, G, R bytes, no row padding) into a
// rectangle of a 32-bit image (bytes B, G, R, 255: QImage::Format_RGB32), smoothly: each output
// pixel is a triangle-weighted mean of the source pixels under it, the triangle as wide as one
// output pixel's footprint when shrinking (so detail finer than the target can show is averaged
// away rather than left as stripes) and one source pixel when enlarging (plain bilinear
// interpolation). Edge pixels repeat beyond the picture.
//
// libswscale reads B, G, R input through a conversion to its internal YUV and runs three to four
// times slower than on the YUV display's pictures (bench/display); this scaler stays in B, G, R.
// It works in fixed point: per-column and per-row weights in 1/65536, computed once per pair of
// sizes and kept (the least recently used pair gives way beyond kCacheSize), a vertical pass over
// whole source rows into one row of 16-bit sums with 8 fraction bits, then a horizontal pass from
// that row, both with plain loops the compiler vectorises. Each product drops its fraction below
// 1/256 of a level, so a division's few taps a side stay within one level of exact arithmetic. Only the
// source rows under the target are read, and nothing beyond the target rectangle is written. A steady stream
// of frames allocates nothing.
//
// Not thread-safe: one owner thread.
class BgrScaler {
public:
    static constexpr int kCacheSize = 8;
    // Weights are fractions of 65536; they sum to this for every output pixel, so that the
    // largest, alone, still fits 16 bits.
    static constexpr int kWeightSum = 65535;

    // Scales the top `srcHeight` rows (as the picture is seen) of a bottom-up `srcWidth` x
    // `pictureHeight` picture into dstWidth x dstHeight pixels at `dst`, rows `dstStride` bytes
    // apart. False when a size is empty or srcHeight exceeds pictureHeight.
    bool Scale(const std::uint8_t* picture, int srcWidth, int pictureHeight, int srcHeight, std::uint8_t* dst,
               int dstStride, int dstWidth, int dstHeight);

private:
    // The weights of one axis: output i reads `taps` inputs from offsets[i] on, weighted by
    // weights[i * taps + k]. Every output has the same number of taps (zero weights pad the
    // shorter ones), so the inner loops have no per-pixel bounds.
    struct Axis {
        int taps = 0;
        std::vector<int> offsets;
        std::vector<std::uint16_t> weights;
    };
    static Axis MakeAxis(int srcSize, int dstSize);

    struct Plan {
        int srcWidth = 0, srcHeight = 0, dstWidth = 0, dstHeight = 0;
        Axis columns, rows;
        // The column weights by tap, each repeated for the four lanes of its output pixel:
        // [k][x * 4 + lane].
        std::vector<std::uint16_t> laneWeights;
        // What the horizontal sums start from, by lane: the rounding's half, or opaque alpha.
        std::vector<std::uint16_t> laneStart;
        std::uint64_t lastUse = 0;
    };
    const Plan& PlanFor(int srcWidth, int srcHeight, int dstWidth, int dstHeight);

    std::array<Plan, kCacheSize> m_plans{};
    std::uint64_t m_clock = 0;
    // One output row's vertical sums, one per source byte; the horizontal pass's inputs side by
    // side by tap, and its sums.
    std::vector<std::uint16_t> m_row;
    std::vector<std::uint16_t> m_gathered;
    std::vector<std::uint16_t> m_outSums;
};
