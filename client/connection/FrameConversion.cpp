#include "connection/FrameConversion.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The five conversion tables in 16.16 fixed point.
struct RgbTables {
    std::array<std::int32_t, 256> yt, rv, gu, gv, bu;
    RgbTables() {
        for (int i = 0; i < 256; ++i) {
            yt[i] = 76310 * (i - 16);
            rv[i] = 104635 * (i - 128);
            gu[i] = -25690 * (i - 128);
            gv[i] = -53294 * (i - 128);
            bu[i] = 132278 * (i - 128);
        }
    }
};

const RgbTables& Tables() {
    static const RgbTables tables;
    return tables;
}

std::uint8_t Clamp(std::int32_t v) {
    return static_cast<std::uint8_t>(std::clamp(v >> 16, 0, 255));
}

} // namespace

void Yuv420ToYuy2(const std::uint8_t* planar, int width, int height, std::uint8_t* packed) {
    const std::uint8_t* yPlane = planar;
    const std::uint8_t* uPlane = planar + width * height;
    const std::uint8_t* vPlane = planar + width * height * 5 / 4;
    const int outStride = width * 2;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* yRow = yPlane + y * width;
        std::uint8_t* out = packed + y * outStride;
        for (int x = 0; x < width; ++x)
            out[2 * x] = yRow[x];
    }
    const int chromaWidth = width / 2;
    for (int k = 0; k < height / 2; ++k) {
        const std::uint8_t* uRow = uPlane + k * chromaWidth;
        const std::uint8_t* vRow = vPlane + k * chromaWidth;
        std::uint8_t* out0 = packed + (2 * k) * outStride;
        std::uint8_t* out1 = out0 + outStride;
        for (int x = 0; x < chromaWidth; ++x) {
            out0[4 * x + 1] = out1[4 * x + 1] = uRow[x];
            out0[4 * x + 3] = out1[4 * x + 3] = vRow[x];
        }
    }
}

void Yuy2ToBgrBottomUp(const std::uint8_t* packed, int width, int height, std::uint8_t* bgr) {
    const RgbTables& t = Tables();
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = packed + y * width * 2;
        std::uint8_t* out = bgr + (height - 1 - y) * width * 3;
        for (int x = 0; x + 1 < width; x += 2, in += 4, out += 6) {
            const int u = in[1], v = in[3];
            const std::int32_t rv = t.rv[v], guv = t.gu[u] + t.gv[v], bu = t.bu[u];
            for (int i = 0; i < 2; ++i) {
                const std::int32_t luma = t.yt[in[2 * i]];
                out[3 * i + 0] = Clamp(luma + bu);
                out[3 * i + 1] = Clamp(luma + guv);
                out[3 * i + 2] = Clamp(luma + rv);
            }
        }
    }
}

void FillCovertYuy2(std::uint8_t* packed, int width, int height) {
    static constexpr std::uint8_t kBlue[4] = {0x28, 0xEF, 0x28, 0x6D};
    const int bytes = width * height * 2;
    for (int i = 0; i + 3 < bytes; i += 4)
        std::memcpy(packed + i, kBlue, 4);
}
