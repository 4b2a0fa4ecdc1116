#include "display/BgrScaler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace {
// Both passes keep 8 fraction bits in 16-bit lanes: a source byte enters as its value x 256, each
// product keeps the high half of a 16 x 16-bit multiply by a weight (SSE2's pmulhuw, eight lanes
// at once), and the sums never pass 255 x 256 + 128 because the weights sum to 65535.
constexpr int kFractionBits = 8;
constexpr std::uint16_t kHalf = 1 << (kFractionBits - 1);
// The output's alpha lane starts at opaque and gets no weight.
constexpr std::uint16_t kOpaqueStart = (255 << kFractionBits) + kHalf;

// The two passes are built twice, for the baseline's 16-byte vectors and for AVX2's 32-byte ones,
// and the loader picks what the processor has: the same loops, twice the lanes where there are.
// Not under the sanitizers: the loader runs the picking function before their runtimes are up, and
// an instrumented one crashes the program before main.
#if defined(UBO_SANITIZED)
#define UBO_VECTOR_CLONES
#else
#define UBO_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#endif

inline std::uint16_t Weighted(std::uint16_t value, std::uint16_t weight) {
    return std::uint16_t((std::uint32_t(value) * weight) >> 16);
}

// One output row's vertical pass: the weighted sum of `taps` source rows (going up through memory
// from `seenRow0`, the picture's top row as it is seen) for every byte.
UBO_VECTOR_CLONES void SumRows(const std::uint8_t* seenRow0, std::size_t rowBytes, int offset,
                               const std::uint16_t* weights, int taps, int width,
                               std::uint16_t* __restrict row) {
    const int n = width * 3;
    bool first = true;
    for (int k = 0; k < taps; ++k) {
        const std::uint16_t w = weights[k];
        if (w == 0)
            continue;
        const std::uint8_t* __restrict src = seenRow0 - std::size_t(offset + k) * rowBytes;
        if (first) {
            for (int i = 0; i < n; ++i)
                row[i] = Weighted(std::uint16_t(src[i] << kFractionBits), w);
            first = false;
        } else {
            for (int i = 0; i < n; ++i)
                row[i] += Weighted(std::uint16_t(src[i] << kFractionBits), w);
        }
    }
}

// One output row's horizontal pass. Output pixel x reads `taps` pixels from offsets[x] on: the
// pixels each tap reads are first copied side by side, four lanes apart (one 8-byte move each,
// the fourth lane being the next pixel's blue, which gets no weight), so the multiply-adds run
// over contiguous lanes against weights laid out alike and vectorise, where a loop reading
// through the offsets would stay scalar.
UBO_VECTOR_CLONES void SumColumns(const std::uint16_t* __restrict row, const int* offsets,
                                  const std::uint16_t* __restrict weights,
                                  const std::uint16_t* __restrict start, int taps, int dstWidth,
                                  std::uint16_t* __restrict gathered, std::uint16_t* __restrict sums,
                                  std::uint8_t* __restrict out) {
    const int n = dstWidth * 4;
    for (int k = 0; k < taps; ++k) {
        std::uint16_t* to = gathered + std::size_t(k) * n;
        for (int x = 0; x < dstWidth; ++x)
            std::memcpy(to + x * 4, row + std::size_t(offsets[x] + k) * 3, 4 * sizeof(std::uint16_t));
    }
    // The first tap starts the sums: half a level for the rounding, opaque in the alpha lane.
    for (int i = 0; i < n; ++i)
        sums[i] = std::uint16_t(start[i] + Weighted(gathered[i], weights[i]));
    for (int k = 1; k < taps; ++k) {
        const std::uint16_t* __restrict g = gathered + std::size_t(k) * n;
        const std::uint16_t* __restrict w = weights + std::size_t(k) * n;
        for (int i = 0; i < n; ++i)
            sums[i] += Weighted(g[i], w[i]);
    }
    for (int i = 0; i < n; ++i)
        out[i] = std::uint8_t(sums[i] >> kFractionBits);
}

// The inputs under output i as a closed range, cut to the picture: the triangle around the
// output's centre on the input axis, its weights above zero.
struct Span {
    int first, last;
    double centre, radius;
};
Span SpanOf(int i, int srcSize, double scale, double radius) {
    const double centre = (i + 0.5) * scale - 0.5;
    const int first = int(std::floor(centre - radius)) + 1;
    const int last = int(std::ceil(centre + radius)) - 1;
    return {std::clamp(first, 0, srcSize - 1), std::clamp(last, 0, srcSize - 1), centre, radius};
}
} // namespace

BgrScaler::Axis BgrScaler::MakeAxis(int srcSize, int dstSize) {
    Axis axis;
    const double scale = double(srcSize) / dstSize;
    const double radius = std::max(1.0, scale);
    for (int i = 0; i < dstSize; ++i) {
        const Span s = SpanOf(i, srcSize, scale, radius);
        axis.taps = std::max(axis.taps, s.last - s.first + 1);
    }
    axis.offsets.resize(dstSize);
    axis.weights.assign(std::size_t(dstSize) * axis.taps, 0);
    std::vector<double> w(axis.taps);
    for (int i = 0; i < dstSize; ++i) {
        const Span s = SpanOf(i, srcSize, scale, radius);
        // Every output reads the same number of inputs; near the far edge they start earlier.
        const int offset = std::min(s.first, srcSize - axis.taps);
        std::fill(w.begin(), w.end(), 0.0);
        double sum = 0;
        const int from = int(std::floor(s.centre - radius)) + 1;
        const int to = int(std::ceil(s.centre + radius)) - 1;
        for (int j = from; j <= to; ++j) {
            const double weight = std::max(0.0, 1.0 - std::abs(j - s.centre) / radius);
            // Beyond the picture its edge pixel repeats.
            w[std::clamp(j, 0, srcSize - 1) - offset] += weight;
            sum += weight;
        }
        std::uint16_t* q = axis.weights.data() + std::size_t(i) * axis.taps;
        int total = 0, largest = 0;
        for (int k = 0; k < axis.taps; ++k) {
            q[k] = std::uint16_t(std::lround(w[k] / sum * kWeightSum));
            total += q[k];
            if (q[k] > q[largest])
                largest = k;
        }
        // The rounding's remainder goes to the largest weight, so a flat picture stays exact.
        q[largest] = std::uint16_t(q[largest] + kWeightSum - total);
        axis.offsets[i] = offset;
    }
    return axis;
}

const BgrScaler::Plan& BgrScaler::PlanFor(int srcWidth, int srcHeight, int dstWidth, int dstHeight) {
    ++m_clock;
    Plan* victim = &m_plans[0];
    for (Plan& p : m_plans) {
        if (p.lastUse != 0 && p.srcWidth == srcWidth && p.srcHeight == srcHeight && p.dstWidth == dstWidth &&
            p.dstHeight == dstHeight) {
            p.lastUse = m_clock;
            return p;
        }
        if (p.lastUse < victim->lastUse)
            victim = &p;
    }
    victim->srcWidth = srcWidth;
    victim->srcHeight = srcHeight;
    victim->dstWidth = dstWidth;
    victim->dstHeight = dstHeight;
    victim->columns = MakeAxis(srcWidth, dstWidth);
    victim->rows = MakeAxis(srcHeight, dstHeight);
    const Axis& columns = victim->columns;
    victim->laneStart.resize(std::size_t(dstWidth) * 4);
    for (std::size_t i = 0; i < victim->laneStart.size(); ++i)
        victim->laneStart[i] = (i & 3) == 3 ? kOpaqueStart : kHalf;
    victim->laneWeights.assign(std::size_t(columns.taps) * dstWidth * 4, 0);
    for (int k = 0; k < columns.taps; ++k)
        for (int x = 0; x < dstWidth; ++x)
            for (int lane = 0; lane < 3; ++lane)
                victim->laneWeights[(std::size_t(k) * dstWidth + x) * 4 + lane] =
                    columns.weights[std::size_t(x) * columns.taps + k];
    victim->lastUse = m_clock;
    return *victim;
}

bool BgrScaler::Scale(const std::uint8_t* picture, int srcWidth, int pictureHeight, int srcHeight,
                      std::uint8_t* dst, int dstStride, int dstWidth, int dstHeight) {
    if (!picture || !dst || srcWidth < 1 || srcHeight < 1 || srcHeight > pictureHeight || dstWidth < 1 ||
        dstHeight < 1)
        return false;
    const Plan& plan = PlanFor(srcWidth, srcHeight, dstWidth, dstHeight);
    const std::size_t rowBytes = std::size_t(srcWidth) * 3;
    // One lane more: the last pixel's 8-byte move reaches it.
    if (m_row.size() < rowBytes + 1)
        m_row.assign(rowBytes + 1, 0);
    const std::size_t outLanes = std::size_t(dstWidth) * 4;
    if (m_gathered.size() < outLanes * plan.columns.taps)
        m_gathered.resize(outLanes * plan.columns.taps);
    if (m_outSums.size() < outLanes)
        m_outSums.resize(outLanes);
    // The picture's top row is stored last.
    const std::uint8_t* seenRow0 = picture + std::size_t(pictureHeight - 1) * rowBytes;
    const int rowTaps = plan.rows.taps;
    for (int y = 0; y < dstHeight; ++y) {
        // The picture usually comes fresh from another core: the rows the next output row adds
        // are asked for now, while this one is summed.
        if (y + 1 < dstHeight) {
            const int last = plan.rows.offsets[y + 1] + rowTaps - 1;
            for (int r = std::max(plan.rows.offsets[y] + rowTaps, plan.rows.offsets[y + 1]); r <= last; ++r) {
                const std::uint8_t* next = seenRow0 - std::size_t(r) * rowBytes;
                for (std::size_t at = 0; at < rowBytes; at += 64)
                    __builtin_prefetch(next + at);
            }
        }
        SumRows(seenRow0, rowBytes, plan.rows.offsets[y], plan.rows.weights.data() + std::size_t(y) * rowTaps,
                rowTaps, srcWidth, m_row.data());
        SumColumns(m_row.data(), plan.columns.offsets.data(), plan.laneWeights.data(), plan.laneStart.data(),
                   plan.columns.taps, dstWidth, m_gathered.data(), m_outSums.data(),
                   dst + std::size_t(y) * dstStride);
    }
    return true;
}
