#pragma once
// One camera's decoder (libavcodec). Lives on the connection's receiver thread; the packet copy
// buffer and the decoded picture are reused, so steady decoding allocates nothing.

#include "ubo/protocol/Messages.h"

#include <cstdint>
#include <span>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace qvdvr {

class VideoDecoder {
public:
    VideoDecoder() = default;
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Opens (or keeps, flushed) a decoder for this codec; false when libavcodec cannot. extradata
    // is what the stream info carries ahead of the frames (H.264 parameter sets, an MPEG-4 VOL
    // header), empty when the frames carry their own in-band; different extradata opens the decoder
    // anew so no parameter set of an earlier stream lingers.
    bool configure(ubo::proto::Codec codec, std::span<const uint8_t> extradata = {});
    bool ready() const { return ctx_ != nullptr; }

    // Decodes one packet. On a picture, `picture()` holds it until the next call. Returns
    // 1 picture, 0 none yet, -1 error.
    int decode(std::span<const uint8_t> packet);
    const AVFrame* picture() const { return frame_; }
    // Hands the picture over without copying it (its buffers stay in the decoder's pool until the
    // receiver releases them); `picture()` is empty until the next one.
    void movePicture(AVFrame* to);

    // The picture's size when `copyPicture` can lay it out, false otherwise.
    static bool fitsLayout(const AVFrame* f, int& width, int& height);

    // Writes the picture as planar 4:2:0 into out (w*h*3/2 bytes); 480- and 576-line pictures get
    // their two fields stacked (even rows first, then odd rows) in every plane. False for a
    // picture this layout cannot hold.
    static bool copyPicture(const AVFrame* f, uint8_t* out, size_t capacity, int& width, int& height);

private:
    void close();
    AVCodecContext* ctx_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* pkt_ = nullptr;
    ubo::proto::Codec codec_ = ubo::proto::Codec::Mpeg4;
    std::vector<uint8_t> extradata_; // as given to the open decoder
    std::vector<uint8_t> padded_;
};

} // namespace qvdvr
