#pragma once
// What a player finds in a backup file, read with libavformat and libavcodec: codec, size,
// duration, sound, the first and last video packet times, every picture decoded, packets cut
// short, and a seek.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <string>

namespace avi {

// What a player finds in a backup file.
struct AviFacts {
    bool opened = false;
    AVCodecID codec = AV_CODEC_ID_NONE;
    int width = 0, height = 0;
    double duration = 0; // seconds, from the container
    bool hasAudio = false;
    double firstVideo = -1, lastVideo = -1; // packet times, seconds
    int videoPackets = 0;                   // with data
    int damaged = 0;                        // packets the file holds only part of
    int decoded = 0;                        // pictures the decoder gave back, flushed at the end
    bool seeks = false;                     // a seek to the middle lands on a packet
};

inline AviFacts inspect(const std::string& path) {
    AviFacts f;
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0)
        return f;
    if (avformat_find_stream_info(fmt, nullptr) < 0) {
        avformat_close_input(&fmt);
        return f;
    }
    f.opened = true;
    f.duration = fmt->duration > 0 ? fmt->duration / static_cast<double>(AV_TIME_BASE) : 0;
    int vi = -1;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVCodecParameters* p = fmt->streams[i]->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO && vi < 0)
            vi = static_cast<int>(i);
        if (p->codec_type == AVMEDIA_TYPE_AUDIO && p->codec_id == AV_CODEC_ID_PCM_MULAW &&
            p->sample_rate == 8000)
            f.hasAudio = true;
    }
    if (vi < 0) {
        avformat_close_input(&fmt);
        return f;
    }
    AVStream* vs = fmt->streams[vi];
    f.codec = vs->codecpar->codec_id;
    f.width = vs->codecpar->width;
    f.height = vs->codecpar->height;
    const AVCodec* codec = avcodec_find_decoder(f.codec);
    AVCodecContext* dec = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(dec, vs->codecpar);
    avcodec_open2(dec, codec, nullptr);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    auto drain = [&] {
        while (avcodec_receive_frame(dec, frame) == 0)
            ++f.decoded;
    };
    while (av_read_frame(fmt, pkt) >= 0) {
        if (pkt->flags & AV_PKT_FLAG_CORRUPT)
            ++f.damaged;
        if (pkt->stream_index == vi && pkt->size > 0) {
            const int64_t ts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
            const double t = static_cast<double>(ts) * av_q2d(vs->time_base);
            if (f.videoPackets == 0)
                f.firstVideo = t;
            f.lastVideo = t;
            ++f.videoPackets;
            if (avcodec_send_packet(dec, pkt) == 0)
                drain();
        }
        av_packet_unref(pkt);
    }
    avcodec_send_packet(dec, nullptr);
    drain();
    // The index lets a player jump into the middle.
    if (f.videoPackets > 2) {
        const int64_t mid = static_cast<int64_t>((f.firstVideo + f.lastVideo) / 2 / av_q2d(vs->time_base));
        if (av_seek_frame(fmt, vi, mid, AVSEEK_FLAG_BACKWARD) >= 0 && av_read_frame(fmt, pkt) >= 0) {
            f.seeks = true;
            av_packet_unref(pkt);
        }
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&dec);
    avformat_close_input(&fmt);
    return f;
}

} // namespace avi
