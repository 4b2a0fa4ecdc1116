#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

struct SwsContext;

// Converts planar 4:2:0, packed 4:2:2 (YUY2) or bottom-up BGR pictures to 32-bit BGRA (the byte order of
// QImage::Format_RGB32) and scales them into a rectangle of a larger image. One scaler context is kept per
// source and destination size, so a steady stream of frames allocates nothing; the least recently used
// context gives way when more sizes are in use than it keeps.
//
// libswscale writes whole SIMD blocks, a few pixels past the end of a row whose width is not a
// multiple of the block; inside a larger image that would paint over the neighbouring division
// (or past the image's last row). Such rows are scaled into a padded work area of the largest
// rectangle seen and copied out, unless the caller says how much of its image follows the
// target: then the scaler writes straight into the image and puts back the few bytes past each
// row it painted over.
//
// Not thread-safe: one owner thread.
class YuvScaler {
public:
    enum class Algorithm { FastBilinear, Bilinear };

    explicit YuvScaler(Algorithm algorithm = kDefaultAlgorithm);
    ~YuvScaler();
    YuvScaler(const YuvScaler&) = delete;
    YuvScaler& operator=(const YuvScaler&) = delete;

    // Scales srcWidth x srcHeight pixels of `src` (rows `srcStride` bytes apart) into dstWidth x
    // dstHeight pixels at `dst` (rows `dstStride` bytes apart). False when the sizes cannot be
    // scaled (empty, odd source width) or no context could be made.
    bool Scale(const std::uint8_t* src, int srcStride, int srcWidth, int srcHeight, std::uint8_t* dst,
               int dstStride, int dstWidth, int dstHeight);
    // The same from a planar 4:2:0 picture: the recorder library's own layout, scaled without a
    // conversion first. Source sizes must be even. `dstBytes`, when known, is how many bytes of the
    // destination image there are from `dst` to its end.
    bool ScaleYuv420(const std::uint8_t* y, int yStride, const std::uint8_t* u, const std::uint8_t* v,
                     int chromaStride, int srcWidth, int srcHeight, std::uint8_t* dst, int dstStride,
                     int dstWidth, int dstHeight, std::size_t dstBytes = 0);

    // The same from a bottom-up picture of B, G, R bytes without row padding: the top `srcHeight`
    // rows of the picture as it is seen, of `pictureHeight` rows in all, are scaled. The RGB
    // display has a scaler of its own (BgrScaler); bench/display sets the two side by side.
    bool ScaleBgrBottomUp(const std::uint8_t* picture, int srcWidth, int pictureHeight, int srcHeight,
                          std::uint8_t* dst, int dstStride, int dstWidth, int dstHeight);

    // Whether a context can be made at all: the display's start-up check.
    bool Probe();

    // How many contexts are kept now.
    int CachedContexts() const;

    // Bilinear: fast bilinear samples two source pixels per output pixel, so a 704-pixel picture
    // shrunk into a 212-pixel division shimmers with aliasing; bilinear filters over the whole
    // footprint for a modest cost (bench/display).
    static constexpr Algorithm kDefaultAlgorithm = Algorithm::Bilinear;
    static constexpr int kCacheSize = 8;

private:
    enum class Source { Yuy2, Yuv420, Bgr24 };
    struct Entry {
        SwsContext* context = nullptr;
        Source source = Source::Yuy2;
        int srcWidth = 0, srcHeight = 0, dstWidth = 0, dstHeight = 0;
        std::uint64_t lastUse = 0;
    };
    SwsContext* ContextFor(Source source, int srcWidth, int srcHeight, int dstWidth, int dstHeight);
    bool Run(SwsContext* context, const std::uint8_t* const srcPlanes[4], const int srcStrides[4],
             int srcHeight, std::uint8_t* dst, int dstStride, int dstWidth, int dstHeight,
             std::size_t dstBytes = 0);

    Algorithm m_algorithm;
    std::unique_ptr<std::uint8_t[]> m_work;
    std::size_t m_workBytes = 0;
    std::unique_ptr<std::uint8_t[]> m_saved; // the bytes past each row of a direct write
    std::size_t m_savedBytes = 0;
    std::array<Entry, kCacheSize> m_cache{};
    std::uint64_t m_clock = 0;
};
