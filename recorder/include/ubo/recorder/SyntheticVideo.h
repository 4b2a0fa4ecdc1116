#pragma once
// Pre-encoded picture loops for the synthetic cameras. Encoding 16 cameras live does not fit a small
// machine, so each camera's loop is encoded once (MPEG-4 Part 2, or H.264 main profile through
// libx264, both by libavcodec) and cached on disk; a stream replays it. A loop starts with its only
// key frame, so every stream starts clean; an H.264 key frame carries its parameter sets in-band
// (Annex B), as the recorders of this family send them.

#include "ubo/protocol/Messages.h"

#include <cstdint>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace ubo::recorder {

struct EncodedLoop {
    proto::Codec codec = proto::Codec::Mpeg4;
    int width = 0;
    int height = 0;
    std::vector<std::vector<uint8_t>> frames; // frame 0 is the key frame
};

struct LoopSpec {
    int camera = 0; // 0-15
    std::string title;
    int width = 352;
    int height = 288;
    int frames = 24;
    proto::Codec codec = proto::Codec::Mpeg4;
};

// Draws frame `index` of a camera's loop into planar 4:2:0 planes (exposed for tests).
void renderFrame(const LoopSpec& shape, int index, uint8_t* y, int yStride, uint8_t* u, uint8_t* v,
                 int cStride);

// Writes text in the loop pictures' 5x7 letters, each dot scale x scale pixels, into a luma plane.
void drawLabel(uint8_t* y, int stride, int w, int h, int x0, int y0, int scale, const std::string& text,
               uint8_t value);

// Encodes pictures one by one in a loop's codec and shape, for cameras whose picture cannot be
// replayed (a PTZ camera that was moved). The first picture after open() is a key frame, and so is
// every loop-length-th one after it.
class LiveEncoder {
public:
    LiveEncoder() = default;
    ~LiveEncoder();
    LiveEncoder(const LiveEncoder&) = delete;
    LiveEncoder& operator=(const LiveEncoder&) = delete;

    bool open(const LoopSpec& shape, std::string& error);
    void close();
    bool isOpen() const { return ctx_ != nullptr; }
    // The picture the next encode() takes: planes 0 (Y), 1 (U), 2 (V).
    uint8_t* plane(int i);
    int stride(int i) const;
    // Encodes the picture drawn into the planes; false when the encoder failed or gave nothing.
    bool encode(std::vector<uint8_t>& out, bool& key);

private:
    AVCodecContext* ctx_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* pkt_ = nullptr;
    int64_t pts_ = 0;
};

// Loads the loop from cacheDir when it holds one for shape, else encodes it and stores it there
// (cacheDir empty: no cache). False with a message when libavcodec cannot encode.
bool loadOrEncodeLoop(const LoopSpec& shape, const std::string& cacheDir, EncodedLoop& out,
                      std::string& error);

} // namespace ubo::recorder
