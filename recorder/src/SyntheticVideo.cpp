#include "ubo/recorder/SyntheticVideo.h"

#include "ubo/recorder/RecorderConfig.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

namespace ubo::recorder {

namespace {

// 5x7 glyphs, one byte a row, bit 4 the leftmost column.
struct Glyph {
    char c;
    uint8_t rows[7];
};
constexpr Glyph kFont[] = {
    {'0', {14, 17, 19, 21, 25, 17, 14}}, {'1', {4, 12, 4, 4, 4, 4, 14}},
    {'2', {14, 17, 1, 2, 4, 8, 31}},     {'3', {31, 2, 4, 2, 1, 17, 14}},
    {'4', {2, 6, 10, 18, 31, 2, 2}},     {'5', {31, 16, 30, 1, 1, 17, 14}},
    {'6', {6, 8, 16, 30, 17, 17, 14}},   {'7', {31, 1, 2, 4, 8, 8, 8}},
    {'8', {14, 17, 17, 14, 17, 17, 14}}, {'9', {14, 17, 17, 15, 1, 2, 12}},
    {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}},
    {'C', {14, 17, 16, 16, 16, 17, 14}}, {'D', {28, 18, 17, 17, 17, 18, 28}},
    {'E', {31, 16, 16, 30, 16, 16, 31}}, {'F', {31, 16, 16, 30, 16, 16, 16}},
    {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}},
    {'I', {14, 4, 4, 4, 4, 4, 14}},      {'J', {7, 2, 2, 2, 2, 18, 12}},
    {'K', {17, 18, 20, 24, 20, 18, 17}}, {'L', {16, 16, 16, 16, 16, 16, 31}},
    {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 17, 25, 21, 19, 17, 17}},
    {'O', {14, 17, 17, 17, 17, 17, 14}}, {'P', {30, 17, 17, 30, 16, 16, 16}},
    {'Q', {14, 17, 17, 17, 21, 18, 13}}, {'R', {30, 17, 17, 30, 20, 18, 17}},
    {'S', {15, 16, 16, 14, 1, 1, 30}},   {'T', {31, 4, 4, 4, 4, 4, 4}},
    {'U', {17, 17, 17, 17, 17, 17, 14}}, {'V', {17, 17, 17, 17, 17, 10, 4}},
    {'W', {17, 17, 17, 21, 21, 21, 10}}, {'X', {17, 17, 10, 4, 10, 17, 17}},
    {'Y', {17, 17, 10, 4, 4, 4, 4}},     {'Z', {31, 1, 2, 4, 8, 16, 31}},
    {'-', {0, 0, 0, 31, 0, 0, 0}},       {':', {0, 12, 12, 0, 12, 12, 0}},
    {'.', {0, 0, 0, 0, 0, 12, 12}},      {'/', {0, 1, 2, 4, 8, 16, 0}},
    {'_', {0, 0, 0, 0, 0, 0, 31}},       {'#', {10, 10, 31, 10, 31, 10, 10}},
};

const uint8_t* glyphRows(char c) {
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    for (const Glyph& g : kFont)
        if (g.c == c)
            return g.rows;
    return nullptr; // blank
}

} // namespace

void drawLabel(uint8_t* y, int stride, int w, int h, int x0, int y0, int scale, const std::string& text,
               uint8_t value) {
    int x = x0;
    for (char c : text) {
        if (const uint8_t* rows = glyphRows(c)) {
            for (int r = 0; r < 7; ++r)
                for (int col = 0; col < 5; ++col) {
                    if (!(rows[r] & (16 >> col)))
                        continue;
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx) {
                            int px = x + col * scale + dx, py = y0 + r * scale + dy;
                            if (px >= 0 && px < w && py >= 0 && py < h)
                                y[py * stride + px] = value;
                        }
                }
        }
        x += 6 * scale;
    }
}

namespace {

uint32_t fnv1a(const uint8_t* p, size_t n, uint32_t h = 2166136261u) {
    for (size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 16777619u;
    return h;
}

uint32_t fnv1a(const std::string& s) {
    return fnv1a(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

constexpr uint32_t kCacheMagic = 0x4C4F4F50; // "LOOP"
constexpr uint32_t kCacheVersion = 2;

// The codec stands in the name as well as in the header, so loops of one shape in both codecs live
// side by side instead of replacing each other.
std::string cachePath(const LoopSpec& shape, const std::string& dir) {
    char name[128];
    std::snprintf(name, sizeof name, "/loop-v%u-%s-c%d-%dx%d-n%d-%08x.bin", kCacheVersion,
                  codecName(shape.codec), shape.camera, shape.width, shape.height, shape.frames,
                  fnv1a(shape.title));
    return dir + name;
}

// Frames are summed with their lengths, so a file damaged anywhere (not only cut short) is refused
// and encoded again rather than replayed as garbage.
uint32_t loopChecksum(const std::vector<std::vector<uint8_t>>& frames) {
    uint32_t h = 2166136261u;
    for (const auto& fr : frames) {
        const uint32_t len = static_cast<uint32_t>(fr.size());
        h = fnv1a(reinterpret_cast<const uint8_t*>(&len), sizeof len, h);
        h = fnv1a(fr.data(), fr.size(), h);
    }
    return h;
}

bool readCache(const std::string& path, const LoopSpec& shape, EncodedLoop& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    uint32_t hdr[6] = {};
    f.read(reinterpret_cast<char*>(hdr), sizeof hdr);
    if (!f || hdr[0] != kCacheMagic || hdr[1] != kCacheVersion ||
        hdr[2] != static_cast<uint32_t>(shape.codec) || static_cast<int>(hdr[3]) != shape.width ||
        static_cast<int>(hdr[4]) != shape.height || static_cast<int>(hdr[5]) != shape.frames)
        return false;
    out.codec = shape.codec;
    out.width = shape.width;
    out.height = shape.height;
    out.frames.assign(shape.frames, {});
    for (auto& fr : out.frames) {
        uint32_t len = 0;
        f.read(reinterpret_cast<char*>(&len), sizeof len);
        if (!f || len == 0 || len > proto::kMaxVideoData)
            return false;
        fr.resize(len);
        f.read(reinterpret_cast<char*>(fr.data()), len);
        if (!f)
            return false;
    }
    uint32_t sum = 0;
    f.read(reinterpret_cast<char*>(&sum), sizeof sum);
    return f && f.peek() == std::ifstream::traits_type::eof() && sum == loopChecksum(out.frames);
}

void writeCache(const std::string& path, const EncodedLoop& loop) {
    const std::string tmp = path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream f(tmp, std::ios::binary);
        if (!f)
            return;
        const uint32_t hdr[6] = {kCacheMagic,
                                 kCacheVersion,
                                 static_cast<uint32_t>(loop.codec),
                                 static_cast<uint32_t>(loop.width),
                                 static_cast<uint32_t>(loop.height),
                                 static_cast<uint32_t>(loop.frames.size())};
        f.write(reinterpret_cast<const char*>(hdr), sizeof hdr);
        for (const auto& fr : loop.frames) {
            uint32_t len = static_cast<uint32_t>(fr.size());
            f.write(reinterpret_cast<const char*>(&len), sizeof len);
            f.write(reinterpret_cast<const char*>(fr.data()), len);
        }
        const uint32_t sum = loopChecksum(loop.frames);
        f.write(reinterpret_cast<const char*>(&sum), sizeof sum);
        if (!f) {
            f.close();
            std::remove(tmp.c_str());
            return;
        }
    }
    std::rename(tmp.c_str(), path.c_str()); // atomic: concurrent recorders never read half a file
}

void mkdirs(const std::string& dir) {
    for (size_t i = 1; i <= dir.size(); ++i)
        if (i == dir.size() || dir[i] == '/')
            mkdir(dir.substr(0, i).c_str(), 0755);
}

// Opens the encoder of the loop's codec. H.264 is libx264's main profile without B-frames (the
// recorders send for low latency, so a decoder never holds a picture back) and tuned for speed:
// sixteen D1 loops must encode in seconds on a small machine. Scene cuts are off so the loop keeps
// its single key frame, whatever the picture does.
AVCodecContext* openEncoder(const LoopSpec& shape, std::string& error) {
    const bool h264 = shape.codec == proto::Codec::H264;
    const AVCodec* codec =
        h264 ? avcodec_find_encoder_by_name("libx264") : avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec) {
        error = h264 ? "libavcodec has no libx264 encoder" : "libavcodec has no MPEG-4 encoder";
        return nullptr;
    }
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    if (!ctx) {
        error = "out of memory";
        return nullptr;
    }
    ctx->width = shape.width;
    ctx->height = shape.height;
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->time_base = AVRational{1, 25};
    ctx->framerate = AVRational{25, 1};
    ctx->gop_size = shape.frames; // one key frame at the start of the loop
    ctx->max_b_frames = 0;
    ctx->thread_count = 1; // the recorder encodes two loops at a time already
    AVDictionary* opts = nullptr;
    if (h264) {
        ctx->keyint_min = shape.frames;
        // A full-height picture is two fields of an interlaced camera: coded as such (MBAFF, top
        // field first), as the recorders code D1. x264 has no weighted prediction for it.
        const bool interlaced = shape.height == 480 || shape.height == 576;
        if (interlaced) {
            ctx->flags |= AV_CODEC_FLAG_INTERLACED_DCT;
            ctx->field_order = AV_FIELD_TT;
        }
        av_dict_set(&opts, "preset", "veryfast", 0);
        av_dict_set(&opts, "tune", "zerolatency", 0);
        av_dict_set(&opts, "profile", "main", 0);
        av_dict_set(&opts, "crf", "20", 0);
        av_dict_set(&opts, "x264-params",
                    interlaced ? "scenecut=0:bframes=0:weightp=0" : "scenecut=0:bframes=0", 0);
    } else {
        ctx->bit_rate = static_cast<int64_t>(shape.width) * shape.height * 2;
    }
    const int rc = avcodec_open2(ctx, codec, &opts);
    av_dict_free(&opts);
    if (rc != 0) {
        error = h264 ? "cannot open the H.264 encoder" : "cannot open the MPEG-4 encoder";
        avcodec_free_context(&ctx);
    }
    return ctx;
}

bool encodeLoop(const LoopSpec& shape, EncodedLoop& out, std::string& error) {
    // libx264 reports every encoder it opens at the info level: sixteen reports a start-up say
    // nothing to the operator. A level the program chose itself is left alone.
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        if (av_log_get_level() == AV_LOG_INFO)
            av_log_set_level(AV_LOG_WARNING);
    });
    AVCodecContext* ctx = openEncoder(shape, error);
    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    bool ok = ctx && frame && pkt;
    if (ok) {
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = shape.width;
        frame->height = shape.height;
        ok = av_frame_get_buffer(frame, 0) == 0;
    }
    out.codec = shape.codec;
    out.width = shape.width;
    out.height = shape.height;
    out.frames.clear();
    auto drain = [&]() {
        while (avcodec_receive_packet(ctx, pkt) == 0) {
            out.frames.emplace_back(pkt->data, pkt->data + pkt->size);
            av_packet_unref(pkt);
        }
    };
    for (int i = 0; ok && i < shape.frames; ++i) {
        ok = av_frame_make_writable(frame) == 0;
        if (!ok)
            break;
        renderFrame(shape, i, frame->data[0], frame->linesize[0], frame->data[1], frame->data[2],
                    frame->linesize[1]);
        frame->pts = i;
        frame->pict_type = i == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        ok = avcodec_send_frame(ctx, frame) == 0;
        drain();
    }
    if (ok) {
        avcodec_send_frame(ctx, nullptr);
        drain();
        ok = static_cast<int>(out.frames.size()) == shape.frames;
        if (!ok)
            error = "the encoder returned a different number of frames";
    } else if (error.empty()) {
        error = "encoding a synthetic picture failed";
    }
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return ok;
}

} // namespace

void renderFrame(const LoopSpec& shape, int index, uint8_t* y, int yStride, uint8_t* u, uint8_t* v,
                 int cStride) {
    const int w = shape.width, h = shape.height;
    const int cam = shape.camera;
    // A gradient background whose hue is the camera's own.
    const uint8_t cu = static_cast<uint8_t>(64 + (cam * 37) % 128);
    const uint8_t cv = static_cast<uint8_t>(64 + (cam * 71 + 40) % 128);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            y[r * yStride + c] = static_cast<uint8_t>(40 + (c + r) * 100 / (w + h));
    for (int r = 0; r < h / 2; ++r) {
        std::memset(u + r * cStride, cu, w / 2);
        std::memset(v + r * cStride, cv, w / 2);
    }
    // A box that circles once per loop, at a radius of its own per camera: motion without a seam.
    const double a = 2.0 * M_PI * index / shape.frames;
    const int bw = w / 8, bh = h / 8;
    const int cx = w / 2 + static_cast<int>(std::cos(a) * (w / 3 - cam * 2)) - bw / 2;
    const int cy = h / 2 + static_cast<int>(std::sin(a) * (h / 4 - cam)) - bh / 2;
    for (int r = std::max(0, cy); r < std::min(h, cy + bh); ++r)
        for (int c = std::max(0, cx); c < std::min(w, cx + bw); ++c)
            y[r * yStride + c] = 235;
    // Camera number, large, and the title beneath it.
    const int scale = std::max(2, h / 48);
    drawLabel(y, yStride, w, h, 8, 8, scale * 2, std::to_string(cam + 1), 16);
    drawLabel(y, yStride, w, h, 8, 8 + scale * 16, scale, shape.title, 16);
}

LiveEncoder::~LiveEncoder() {
    close();
}

bool LiveEncoder::open(const LoopSpec& shape, std::string& error) {
    close();
    ctx_ = openEncoder(shape, error);
    frame_ = av_frame_alloc();
    pkt_ = av_packet_alloc();
    if (ctx_ && frame_ && pkt_) {
        frame_->format = AV_PIX_FMT_YUV420P;
        frame_->width = shape.width;
        frame_->height = shape.height;
        if (av_frame_get_buffer(frame_, 0) == 0)
            return true;
        error = "out of memory";
    }
    close();
    return false;
}

void LiveEncoder::close() {
    av_packet_free(&pkt_);
    av_frame_free(&frame_);
    avcodec_free_context(&ctx_);
    pts_ = 0;
}

uint8_t* LiveEncoder::plane(int i) {
    // The encoder may still hold the last picture; drawing goes into a buffer of its own then.
    if (av_frame_make_writable(frame_) != 0)
        return nullptr;
    return frame_->data[i];
}

int LiveEncoder::stride(int i) const {
    return frame_->linesize[i];
}

bool LiveEncoder::encode(std::vector<uint8_t>& out, bool& key) {
    if (!ctx_)
        return false;
    frame_->pts = pts_++;
    frame_->pict_type = AV_PICTURE_TYPE_NONE;
    if (avcodec_send_frame(ctx_, frame_) != 0 || avcodec_receive_packet(ctx_, pkt_) != 0)
        return false;
    out.assign(pkt_->data, pkt_->data + pkt_->size);
    key = (pkt_->flags & AV_PKT_FLAG_KEY) != 0;
    av_packet_unref(pkt_);
    return true;
}

bool loadOrEncodeLoop(const LoopSpec& shape, const std::string& cacheDir, EncodedLoop& out,
                      std::string& error) {
    if (!cacheDir.empty() && readCache(cachePath(shape, cacheDir), shape, out))
        return true;
    if (!encodeLoop(shape, out, error))
        return false;
    if (!cacheDir.empty()) {
        mkdirs(cacheDir);
        writeCache(cachePath(shape, cacheDir), out);
    }
    return true;
}

} // namespace ubo::recorder
