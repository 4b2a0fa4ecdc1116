/*
 * Paints a still scene three pictures wide and high around a camera's loop, and cuts out of it the
 * picture that a given head position sees. buildPtzScene draws the scene's planes once; render
 * then draws the loop's frame, turns the position into a window over the scene and has sample fill
 * the output from both. The blur comes last, on the finished picture. The renderer keeps its work
 * buffers between calls, so two threads must not render with the same one at once.
 */
#include "ubo/recorder/PtzView.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ubo::recorder {

namespace {

// The scene is cut into blocks of a quarter picture each way, twelve by twelve, each with a colour
// of its own, a checker of light and dark and its name ("C7") in the corner: whichever way the head
// turns, the picture changes and says where it looks.
constexpr int kBlocksPerPicture = 4;

// The products are formed in int before the cast, so bx has to stay below 30; the scene's twelve
// columns do.
uint32_t blockHash(int bx, int by) {
    uint32_t h = static_cast<uint32_t>(bx * 73856093) ^ static_cast<uint32_t>(by * 19349663);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

// Box blur of one plane with a square of 2 radius + 1, edges repeated.
void boxBlur(uint8_t* p, int w, int h, int stride, int radius, std::vector<uint8_t>& tmp) {
    if (radius <= 0)
        return;
    tmp.resize(static_cast<size_t>(w) * h);
    const int n = 2 * radius + 1;
    for (int r = 0; r < h; ++r) {
        const uint8_t* row = p + static_cast<size_t>(r) * stride;
        int sum = 0;
        // Clamping counts the edge pixel again for places outside the row: with radius 2 the first
        // sum is three times pixel 0 plus pixels 1 and 2.
        for (int k = -radius; k <= radius; ++k)
            sum += row[std::clamp(k, 0, w - 1)];
        for (int c = 0; c < w; ++c) {
            tmp[static_cast<size_t>(r) * w + c] = static_cast<uint8_t>(sum / n);
            // Moves the window one pixel on by adding the one that enters and taking off the one
            // that leaves, so the cost per pixel does not grow with the radius.
            sum += row[std::min(c + radius + 1, w - 1)] - row[std::max(c - radius, 0)];
        }
    }
    // The columns are summed from tmp, not from p, because p is overwritten on the way down.
    for (int c = 0; c < w; ++c) {
        int sum = 0;
        for (int k = -radius; k <= radius; ++k)
            sum += tmp[static_cast<size_t>(std::clamp(k, 0, h - 1)) * w + c];
        for (int r = 0; r < h; ++r) {
            p[static_cast<size_t>(r) * stride + c] = static_cast<uint8_t>(sum / n);
            sum += tmp[static_cast<size_t>(std::min(r + radius + 1, h - 1)) * w + c] -
                   tmp[static_cast<size_t>(std::max(r - radius, 0)) * w + c];
        }
    }
}

} // namespace

// Width and height must be at least 4, or the block size becomes zero and the divisions below
// fail.
PtzScene buildPtzScene(const LoopSpec& shape) {
    const int w = shape.width, h = shape.height;
    PtzScene s;
    s.shape = shape;
    s.width = 3 * w;
    s.height = 3 * h;
    s.y.assign(static_cast<size_t>(s.width) * s.height, 0);
    s.u.assign(static_cast<size_t>(s.width / 2) * (s.height / 2), 128);
    s.v.assign(s.u.size(), 128);
    const int bw = w / kBlocksPerPicture, bh = h / kBlocksPerPicture;
    for (int r = 0; r < s.height; ++r)
        for (int c = 0; c < s.width; ++c) {
            const int bx = c / bw, by = r / bh;
            // The loop's own gradient carries on outside it, so its edge does not show as a seam.
            int luma = 40 + ((c - w) + (r - h)) * 100 / (w + h);
            luma += ((bx + by) & 1) ? 30 : -10;
            if (c % bw < 2 || r % bh < 2)
                luma = 220;
            // Before the checker the gradient runs from -60 at the top left corner to about 239 at
            // the bottom right, so the clamp is needed at both ends.
            s.y[static_cast<size_t>(r) * s.width + c] = static_cast<uint8_t>(std::clamp(luma, 16, 235));
        }
    for (int r = 0; r < s.height / 2; ++r)
        for (int c = 0; c < s.width / 2; ++c) {
            // Doubling brings chroma coordinates back to luma pixels, so colour and brightness
            // change at the same block edges.
            const uint32_t hash = blockHash(2 * c / bw, 2 * r / bh);
            s.u[static_cast<size_t>(r) * (s.width / 2) + c] = static_cast<uint8_t>(48 + hash % 160);
            s.v[static_cast<size_t>(r) * (s.width / 2) + c] = static_cast<uint8_t>(48 + (hash >> 8) % 160);
        }
    const int scale = std::max(2, h / 96);
    for (int by = 0; by * bh < s.height; ++by)
        for (int bx = 0; bx * bw < s.width; ++bx) {
            const std::string name = std::string(1, static_cast<char>('A' + bx)) + std::to_string(by + 1);
            drawLabel(s.y.data(), s.width, s.width, s.height, bx * bw + 6, by * bh + 6, scale, name, 16);
        }
    return s;
}

bool isHome(const PtzPosition& p) {
    return std::abs(p.pan) < 0.5 && std::abs(p.tilt) < 0.5 && std::abs(p.zoom) < 0.5 &&
           std::abs(p.focus) < 0.5;
}

void PtzRenderer::sample(const uint8_t* scenePlane, int sceneWidth, int sceneHeight, const uint8_t* tilePlane,
                         int tileWidth, int tileHeight, double left, double top, double magnify, uint8_t* out,
                         int outStride) {
    // The source columns are the same for each row and are worked out once. Adding 0.5 aims at
    // pixel centres: at magnify 4 the outputs 0 to 3 all read the first pixel of the window.
    columns_.resize(static_cast<size_t>(tileWidth));
    for (int x = 0; x < tileWidth; ++x)
        columns_[x] = std::clamp(static_cast<int>(left + (x + 0.5) / magnify), 0, sceneWidth - 1);
    for (int y = 0; y < tileHeight; ++y) {
        const int sy = std::clamp(static_cast<int>(top + (y + 0.5) / magnify), 0, sceneHeight - 1);
        const bool tileRow = sy >= tileHeight && sy < 2 * tileHeight;
        const uint8_t* sceneRow = scenePlane + static_cast<size_t>(sy) * sceneWidth;
        const uint8_t* tileRowPtr =
            tileRow ? tilePlane + static_cast<size_t>(sy - tileHeight) * tileWidth : nullptr;
        uint8_t* dst = out + static_cast<size_t>(y) * outStride;
        for (int x = 0; x < tileWidth; ++x) {
            const int sx = columns_[x];
            dst[x] =
                tileRow && sx >= tileWidth && sx < 2 * tileWidth ? tileRowPtr[sx - tileWidth] : sceneRow[sx];
        }
    }
}

void PtzRenderer::render(const PtzScene& scene, int index, const PtzPosition& pos, uint8_t* y, int yStride,
                         uint8_t* u, uint8_t* v, int cStride) {
    const LoopSpec& shape = scene.shape;
    const int w = shape.width, h = shape.height;
    const size_t ySize = static_cast<size_t>(w) * h;
    tile_.resize(ySize * 3 / 2);
    uint8_t* ty = tile_.data();
    uint8_t* tu = ty + ySize;
    uint8_t* tv = tu + ySize / 4;
    renderFrame(shape, index, ty, w, tu, tv, w / 2);

    // Zoom narrows the window to a quarter of the picture each way; pan and tilt move its centre by
    // up to a picture, which keeps the whole window inside the scene.
    const double magnify = 1.0 + 3.0 * pos.zoom / PtzHead::kZoomLimit;
    // For a width of 352 at home, cx is 528 and left is 352, which is exactly the middle picture.
    // At the full pan limit left becomes 704 and the window ends at the scene's edge, 1056. Tilt
    // is subtracted because rows count downwards.
    const double cx = 1.5 * w + pos.pan / PtzHead::kPanTiltLimit * w;
    const double cy = 1.5 * h - pos.tilt / PtzHead::kPanTiltLimit * h;
    const double left = cx - w / magnify / 2, top = cy - h / magnify / 2;
    sample(scene.y.data(), scene.width, scene.height, ty, w, h, left, top, magnify, y, yStride);
    sample(scene.u.data(), scene.width / 2, scene.height / 2, tu, w / 2, h / 2, left / 2, top / 2, magnify, u,
           cStride);
    sample(scene.v.data(), scene.width / 2, scene.height / 2, tv, w / 2, h / 2, left / 2, top / 2, magnify, v,
           cStride);

    // Each 100 units of focus add a pixel of radius, whichever the sign. The chroma planes are
    // half as large and take half the radius, rounded up: focus 250 gives 3 for luma and 2 for
    // chroma.
    const int radius = static_cast<int>(std::lround(std::abs(pos.focus) / 100.0));
    boxBlur(y, w, h, yStride, radius, blur_);
    boxBlur(u, w / 2, h / 2, cStride, (radius + 1) / 2, blur_);
    boxBlur(v, w / 2, h / 2, cStride, (radius + 1) / 2, blur_);
}

} // namespace ubo::recorder
