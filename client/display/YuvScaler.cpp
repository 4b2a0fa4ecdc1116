#include "display/YuvScaler.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <cstring>

namespace {
// Rows whose byte width is a multiple of this are written exactly; the padding covers the widest
// block libswscale writes past a row.
constexpr int kSafeRowPixels = 16;
constexpr int kPaddingBytes = 256;

int SwsFlags(YuvScaler::Algorithm algorithm) {
    return algorithm == YuvScaler::Algorithm::FastBilinear ? SWS_FAST_BILINEAR : SWS_BILINEAR;
}
} // namespace

YuvScaler::YuvScaler(Algorithm algorithm) : m_algorithm(algorithm) {}

YuvScaler::~YuvScaler() {
    for (Entry& e : m_cache)
        sws_freeContext(e.context);
}

int YuvScaler::CachedContexts() const {
    int n = 0;
    for (const Entry& e : m_cache)
        n += e.context ? 1 : 0;
    return n;
}

SwsContext* YuvScaler::ContextFor(Source source, int srcWidth, int srcHeight, int dstWidth, int dstHeight) {
    ++m_clock;
    Entry* victim = &m_cache[0];
    for (Entry& e : m_cache) {
        if (e.context && e.source == source && e.srcWidth == srcWidth && e.srcHeight == srcHeight &&
            e.dstWidth == dstWidth && e.dstHeight == dstHeight) {
            e.lastUse = m_clock;
            return e.context;
        }
        if (!e.context || (victim->context && e.lastUse < victim->lastUse))
            victim = &e;
    }
    const AVPixelFormat format = source == Source::Yuy2     ? AV_PIX_FMT_YUYV422
                                 : source == Source::Yuv420 ? AV_PIX_FMT_YUV420P
                                                            : AV_PIX_FMT_BGR24;
    SwsContext* context = sws_getContext(srcWidth, srcHeight, format, dstWidth, dstHeight, AV_PIX_FMT_BGRA,
                                         SwsFlags(m_algorithm), nullptr, nullptr, nullptr);
    if (!context)
        return nullptr;
    sws_freeContext(victim->context);
    *victim = {context, source, srcWidth, srcHeight, dstWidth, dstHeight, m_clock};
    return context;
}

bool YuvScaler::Scale(const std::uint8_t* src, int srcStride, int srcWidth, int srcHeight, std::uint8_t* dst,
                      int dstStride, int dstWidth, int dstHeight) {
    if (!src || !dst || srcWidth < 2 || srcWidth % 2 != 0 || srcHeight < 1 || dstWidth < 1 || dstHeight < 1)
        return false;
    SwsContext* context = ContextFor(Source::Yuy2, srcWidth, srcHeight, dstWidth, dstHeight);
    if (!context)
        return false;
    const std::uint8_t* const srcPlanes[4] = {src, nullptr, nullptr, nullptr};
    const int srcStrides[4] = {srcStride, 0, 0, 0};
    return Run(context, srcPlanes, srcStrides, srcHeight, dst, dstStride, dstWidth, dstHeight);
}

bool YuvScaler::ScaleYuv420(const std::uint8_t* y, int yStride, const std::uint8_t* u, const std::uint8_t* v,
                            int chromaStride, int srcWidth, int srcHeight, std::uint8_t* dst, int dstStride,
                            int dstWidth, int dstHeight, std::size_t dstBytes) {
    if (!y || !u || !v || !dst || srcWidth < 2 || srcWidth % 2 != 0 || srcHeight < 2 || srcHeight % 2 != 0 ||
        dstWidth < 1 || dstHeight < 1)
        return false;
    SwsContext* context = ContextFor(Source::Yuv420, srcWidth, srcHeight, dstWidth, dstHeight);
    if (!context)
        return false;
    const std::uint8_t* const srcPlanes[4] = {y, u, v, nullptr};
    const int srcStrides[4] = {yStride, chromaStride, chromaStride, 0};
    return Run(context, srcPlanes, srcStrides, srcHeight, dst, dstStride, dstWidth, dstHeight, dstBytes);
}

bool YuvScaler::ScaleBgrBottomUp(const std::uint8_t* picture, int srcWidth, int pictureHeight, int srcHeight,
                                 std::uint8_t* dst, int dstStride, int dstWidth, int dstHeight) {
    if (!picture || !dst || srcWidth < 1 || srcHeight < 1 || srcHeight > pictureHeight || dstWidth < 1 ||
        dstHeight < 1)
        return false;
    SwsContext* context = ContextFor(Source::Bgr24, srcWidth, srcHeight, dstWidth, dstHeight);
    if (!context)
        return false;
    // The picture's top row is stored last: read upwards through memory, and the scaler sees the
    // picture the right way up without a copy.
    const int rowBytes = srcWidth * 3;
    const std::uint8_t* const srcPlanes[4] = {picture + std::size_t(pictureHeight - 1) * rowBytes, nullptr,
                                              nullptr, nullptr};
    const int srcStrides[4] = {-rowBytes, 0, 0, 0};
    return Run(context, srcPlanes, srcStrides, srcHeight, dst, dstStride, dstWidth, dstHeight);
}

bool YuvScaler::Run(SwsContext* context, const std::uint8_t* const srcPlanes[4], const int srcStrides[4],
                    int srcHeight, std::uint8_t* dst, int dstStride, int dstWidth, int dstHeight,
                    std::size_t dstBytes) {
    std::uint8_t* const dstPlanes[4] = {dst, nullptr, nullptr, nullptr};
    const int dstStrides[4] = {dstStride, 0, 0, 0};
    if (dstWidth % kSafeRowPixels == 0)
        return sws_scale(context, srcPlanes, srcStrides, 0, srcHeight, dstPlanes, dstStrides) == dstHeight;

    // Straight into the image when the block past each row is someone else's (not a later row of
    // this target) and the last row's block is still inside the image: those bytes are kept aside
    // and put back, which costs a cache line a row where copying out of the work area costs them all.
    const std::size_t rowBytes = std::size_t(dstWidth) * 4;
    constexpr std::size_t kPastRow = kSafeRowPixels * 4;
    const std::size_t lastRowEnd = std::size_t(dstHeight - 1) * std::size_t(dstStride) + rowBytes;
    if (dstBytes != 0 && dstStride > 0 && std::size_t(dstStride) >= rowBytes + kPastRow &&
        lastRowEnd + kPastRow <= dstBytes) {
        const std::size_t needed = std::size_t(dstHeight) * kPastRow;
        if (needed > m_savedBytes) {
            m_saved = std::make_unique_for_overwrite<std::uint8_t[]>(needed);
            m_savedBytes = needed;
        }
        for (int row = 0; row < dstHeight; ++row)
            std::memcpy(m_saved.get() + std::size_t(row) * kPastRow,
                        dst + std::size_t(row) * dstStride + rowBytes, kPastRow);
        const bool scaled =
            sws_scale(context, srcPlanes, srcStrides, 0, srcHeight, dstPlanes, dstStrides) == dstHeight;
        for (int row = 0; row < dstHeight; ++row)
            std::memcpy(dst + std::size_t(row) * dstStride + rowBytes,
                        m_saved.get() + std::size_t(row) * kPastRow, kPastRow);
        return scaled;
    }
    const int workStride = (dstWidth + kSafeRowPixels) / kSafeRowPixels * kSafeRowPixels * 4;
    const std::size_t needed = std::size_t(workStride) * dstHeight + kPaddingBytes;
    if (needed > m_workBytes) {
        m_work = std::make_unique_for_overwrite<std::uint8_t[]>(needed);
        m_workBytes = needed;
    }
    std::uint8_t* const workPlanes[4] = {m_work.get(), nullptr, nullptr, nullptr};
    const int workStrides[4] = {workStride, 0, 0, 0};
    if (sws_scale(context, srcPlanes, srcStrides, 0, srcHeight, workPlanes, workStrides) != dstHeight)
        return false;
    for (int row = 0; row < dstHeight; ++row)
        std::memcpy(dst + std::size_t(row) * dstStride, m_work.get() + std::size_t(row) * workStride,
                    rowBytes);
    return true;
}

bool YuvScaler::Probe() {
    // The no-video size, scaled onto itself: the first context a display makes anyway.
    return ContextFor(Source::Yuv420, 352, 240, 352, 240) != nullptr;
}
