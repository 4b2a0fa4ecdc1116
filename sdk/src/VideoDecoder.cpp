/*
 * Wraps a libavcodec decoder for H.264 and MPEG-4 and lays its pictures out as planar bytes.
 * configure() has to succeed before decode(), which feeds one packet and fetches at most one
 * picture into frame_; movePicture() then passes that picture's references on. Context, frame and
 * packet are created and freed together, so a non-null ctx_ means all three are there.
 * copyPicture() is static, so it also works on a picture that has left its decoder.
 */
#include "VideoDecoder.h"

#include <algorithm>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace qvdvr {

VideoDecoder::~VideoDecoder() {
    close();
}

// The libav free functions accept null and reset the pointer they are given, so this also cleans
// up a half-built decoder and can run repeatedly.
void VideoDecoder::close() {
    av_packet_free(&pkt_);
    av_frame_free(&frame_);
    avcodec_free_context(&ctx_);
}

bool VideoDecoder::configure(ubo::proto::Codec codec, std::span<const uint8_t> extradata) {
    // A damaged frame is reported as a stream error; libavcodec's own complaints would only
    // clutter the host program's stderr. A level the host chose itself is left alone.
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        // AV_LOG_INFO is libav's default, so any other level means the host has set one.
        if (av_log_get_level() == AV_LOG_INFO)
            av_log_set_level(AV_LOG_FATAL);
    });
    if (ctx_ && codec == codec_ &&
        std::equal(extradata.begin(), extradata.end(), extradata_.begin(), extradata_.end())) {
        // Flushing drops the reference frames of the earlier stream, so new packets are not
        // predicted from old pictures, and it costs less than opening anew.
        avcodec_flush_buffers(ctx_);
        return true;
    }
    close();
    const AVCodec* c =
        avcodec_find_decoder(codec == ubo::proto::Codec::H264 ? AV_CODEC_ID_H264 : AV_CODEC_ID_MPEG4);
    if (!c)
        return false;
    ctx_ = avcodec_alloc_context3(c);
    frame_ = av_frame_alloc();
    pkt_ = av_packet_alloc();
    if (!ctx_ || !frame_ || !pkt_) {
        close();
        return false;
    }
    ctx_->thread_count = 1; // sixteen decoders per connection: threads would only contend
    if (!extradata.empty()) {
        // libavcodec owns and frees it with the context, and may read a little past its end.
        ctx_->extradata = static_cast<uint8_t*>(av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!ctx_->extradata) {
            close();
            return false;
        }
        std::memcpy(ctx_->extradata, extradata.data(), extradata.size());
        ctx_->extradata_size = static_cast<int>(extradata.size());
    }
    if (avcodec_open2(ctx_, c, nullptr) != 0) {
        close();
        return false;
    }
    // Noted only once the decoder is open, so they describe the ctx_ that the next configure()
    // compares against.
    codec_ = codec;
    extradata_.assign(extradata.begin(), extradata.end());
    return true;
}

int VideoDecoder::decode(std::span<const uint8_t> packet) {
    if (!ctx_)
        return -1;
    // libavcodec may read a little past a packet: give it a zeroed tail of its own.
    const size_t need = packet.size() + AV_INPUT_BUFFER_PADDING_SIZE;
    if (padded_.size() < need)
        padded_.resize(need);
    std::memcpy(padded_.data(), packet.data(), packet.size());
    // padded_ only grows, so after a 1000-byte packet a 400-byte one is followed by leftovers of
    // the first; the tail must be cleared each time.
    std::memset(padded_.data() + packet.size(), 0, AV_INPUT_BUFFER_PADDING_SIZE);
    pkt_->data = padded_.data();
    pkt_->size = static_cast<int>(packet.size());
    int rc = avcodec_send_packet(ctx_, pkt_);
    // The packet only borrowed padded_, which a later resize may move, so no stale pointer is left
    // in it.
    pkt_->data = nullptr;
    pkt_->size = 0;
    if (rc < 0 && rc != AVERROR(EAGAIN))
        return -1;
    av_frame_unref(frame_);
    rc = avcodec_receive_frame(ctx_, frame_);
    if (rc == AVERROR(EAGAIN))
        return 0;
    if (rc < 0)
        return -1;
    // libavcodec can return a picture it has patched up after damage; such a picture counts as an
    // error here and is not shown.
    if (frame_->decode_error_flags != 0 || (frame_->flags & AV_FRAME_FLAG_CORRUPT))
        return -1;
    return 1;
}

void VideoDecoder::movePicture(AVFrame* to) {
    av_frame_move_ref(to, frame_);
}

bool VideoDecoder::fitsLayout(const AVFrame* f, int& width, int& height) {
    if (f->format != AV_PIX_FMT_YUV420P && f->format != AV_PIX_FMT_YUVJ420P)
        return false;
    // Written before the size test, so a picture refused for its size still reports it, while a
    // wrong pixel format leaves both arguments untouched.
    width = f->width;
    height = f->height;
    // The chroma planes have half the width and height, so odd sizes would not divide.
    return width > 0 && height > 0 && width <= ubo::proto::kMaxWidth && height <= ubo::proto::kMaxHeight &&
           width % 2 == 0 && height % 2 == 0;
}

bool VideoDecoder::copyPicture(const AVFrame* f, uint8_t* out, size_t capacity, int& width, int& height) {
    if (!fitsLayout(f, width, height))
        return false;
    const size_t ySize = static_cast<size_t>(width) * height;
    // A 704 by 480 picture has 337920 luma bytes and needs 506880 in all.
    if (capacity < ySize * 3 / 2)
        return false;
    const bool stacked = height == 480 || height == 576;
    auto plane = [&](const uint8_t* src, int stride, uint8_t* dst, int w, int h) {
        for (int r = 0; r < h; ++r) {
            int from = r;
            if (stacked)
                from = r < h / 2 ? 2 * r : 2 * (r - h / 2) + 1;
            // The source stride may be wider than the row, or negative, hence the signed offset;
            // the output has no padding.
            std::memcpy(dst + static_cast<size_t>(r) * w, src + static_cast<ptrdiff_t>(from) * stride, w);
        }
    };
    plane(f->data[0], f->linesize[0], out, width, height);
    plane(f->data[1], f->linesize[1], out + ySize, width / 2, height / 2);
    plane(f->data[2], f->linesize[2], out + ySize + ySize / 4, width / 2, height / 2);
    return true;
}

} // namespace qvdvr
