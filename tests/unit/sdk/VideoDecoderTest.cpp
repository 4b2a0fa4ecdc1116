#include "VideoDecoder.h"
#include "FrameQueue.h"
#include "qvdvrsdk.h"
#include "ubo/recorder/SyntheticVideo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

extern "C" {
#include <libavutil/frame.h>
}

using qvdvr::VideoDecoder;
using ubo::proto::Codec;

namespace {

// A picture whose every byte names its plane and row.
AVFrame* labelledPicture(int w, int h) {
    AVFrame* f = av_frame_alloc();
    f->format = AV_PIX_FMT_YUV420P;
    f->width = w;
    f->height = h;
    EXPECT_EQ(av_frame_get_buffer(f, 0), 0);
    for (int p = 0; p < 3; ++p) {
        const int rows = p == 0 ? h : h / 2, cols = p == 0 ? w : w / 2;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                f->data[p][r * f->linesize[p] + c] = static_cast<uint8_t>(p * 64 + r % 64);
    }
    return f;
}

ubo::recorder::LoopSpec loopShape(Codec codec, int width, int height) {
    ubo::recorder::LoopSpec s;
    s.camera = 5;
    s.title = "Yard";
    s.width = width;
    s.height = height;
    s.frames = 8;
    s.codec = codec;
    return s;
}

ubo::recorder::EncodedLoop encodedLoop(const ubo::recorder::LoopSpec& shape) {
    ubo::recorder::EncodedLoop loop;
    std::string error;
    EXPECT_TRUE(ubo::recorder::loadOrEncodeLoop(shape, "", loop, error)) << error;
    return loop;
}

// Mean absolute luma difference between a decoded picture and the one the camera drew.
double lumaDifference(const AVFrame* f, const ubo::recorder::LoopSpec& shape, int index) {
    const int w = shape.width, h = shape.height;
    std::vector<uint8_t> drawn(static_cast<size_t>(w) * h * 3 / 2);
    ubo::recorder::renderFrame(shape, index, drawn.data(), w, drawn.data() + w * h,
                               drawn.data() + w * h * 5 / 4, w / 2);
    long sum = 0;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            sum += std::abs(int(f->data[0][r * f->linesize[0] + c]) - int(drawn[r * w + c]));
    return static_cast<double>(sum) / (w * h);
}

// Splits a key frame into the headers before its first picture (H.264 parameter sets and SEI, or
// MPEG-4's VOS/VO/VOL) and the picture itself, as a recorder that sends its headers with the stream
// info would.
std::pair<std::vector<uint8_t>, std::vector<uint8_t>> splitHeaders(Codec codec,
                                                                   const std::vector<uint8_t>& key) {
    for (size_t i = 0; i + 3 < key.size(); ++i) {
        if (key[i] != 0 || key[i + 1] != 0 || key[i + 2] != 1)
            continue;
        const bool picture = codec == Codec::H264 ? (key[i + 3] & 0x1F) == 5 : key[i + 3] == 0xB6;
        if (picture) {
            const size_t at = codec == Codec::H264 && i > 0 && key[i - 1] == 0 ? i - 1 : i;
            return {{key.begin(), key.begin() + static_cast<ptrdiff_t>(at)},
                    {key.begin() + static_cast<ptrdiff_t>(at), key.end()}};
        }
    }
    ADD_FAILURE() << "no picture in the key frame";
    return {};
}

} // namespace

// Streams as the recorder sends them: each packet gives its picture at once (nothing held back for
// reordering), whichever codec the camera's last stream had.
TEST(VideoDecoder, EachStreamDecodesFrameByFrameWhateverCodecCameBefore) {
    struct Step {
        Codec codec;
        int width, height;
    };
    const Step steps[] = {
        {Codec::H264, 704, 576}, {Codec::Mpeg4, 704, 576}, {Codec::H264, 352, 288},
        {Codec::H264, 704, 480}, {Codec::Mpeg4, 352, 240},
    };
    VideoDecoder d;
    for (const Step& s : steps) {
        const auto shape = loopShape(s.codec, s.width, s.height);
        SCOPED_TRACE(std::string(s.codec == Codec::H264 ? "h264 " : "mpeg4 ") + std::to_string(s.width) +
                     "x" + std::to_string(s.height));
        const auto loop = encodedLoop(shape);
        ASSERT_TRUE(d.configure(s.codec));
        for (size_t i = 0; i < loop.frames.size(); ++i) {
            ASSERT_EQ(d.decode(loop.frames[i]), 1) << "frame " << i;
            EXPECT_EQ(d.picture()->width, s.width);
            EXPECT_EQ(d.picture()->height, s.height);
            EXPECT_LT(lumaDifference(d.picture(), shape, static_cast<int>(i)), 1.0) << "frame " << i;
        }
    }
}

// The queue holds the decoder's own pictures, not copies: each must keep its pixels while the decoder
// goes on decoding the frames after it, until it is taken.
TEST(VideoDecoder, QueuedPicturesKeepTheirPixelsWhileDecodingGoesOn) {
    for (Codec codec : {Codec::H264, Codec::Mpeg4}) {
        SCOPED_TRACE(codec == Codec::H264 ? "h264" : "mpeg4");
        const auto shape = loopShape(codec, 352, 288);
        const auto loop = encodedLoop(shape);
        qvdvr::FrameQueue queue(static_cast<int>(loop.frames.size()));
        queue.setActive(true);
        VideoDecoder d;
        ASSERT_TRUE(d.configure(codec));
        for (size_t i = 0; i < loop.frames.size(); ++i) {
            ASSERT_EQ(d.decode(loop.frames[i]), 1);
            const int slot = queue.acquire();
            ASSERT_GE(slot, 0);
            auto& s = queue.slot(slot);
            d.movePicture(s.freshPicture());
            s.header = {};
            s.header.kind = DVR_FRAME_VIDEO;
            s.header.sequence = static_cast<uint32_t>(i);
            s.header.length = 352 * 288 * 3 / 2;
            queue.publish(slot);
        }
        AVFrame* taken = av_frame_alloc();
        taken->format = AV_PIX_FMT_YUV420P;
        taken->width = 352;
        taken->height = 288;
        ASSERT_EQ(av_frame_get_buffer(taken, 0), 0);
        std::vector<uint8_t> out(DVR_MAX_VIDEO_BYTES);
        for (size_t i = 0; i < loop.frames.size(); ++i) {
            _sDVR_FRAME_HEADER h{};
            ASSERT_EQ(queue.take(out.data(), &h, 0), DVR_OK);
            ASSERT_EQ(h.sequence, i);
            for (int r = 0; r < 288; ++r)
                std::copy_n(out.data() + r * 352, 352, taken->data[0] + r * taken->linesize[0]);
            EXPECT_LT(lumaDifference(taken, shape, static_cast<int>(i)), 1.0) << "frame " << i;
        }
        av_frame_free(&taken);
    }
}

TEST(VideoDecoder, HeadersMayComeWithTheStreamInfoInsteadOfTheKeyFrame) {
    for (Codec codec : {Codec::H264, Codec::Mpeg4}) {
        SCOPED_TRACE(codec == Codec::H264 ? "h264" : "mpeg4");
        const auto shape = loopShape(codec, 704, 576);
        auto loop = encodedLoop(shape);
        auto [headers, picture] = splitHeaders(codec, loop.frames[0]);
        ASSERT_FALSE(headers.empty());
        loop.frames[0] = picture;

        VideoDecoder d;
        ASSERT_TRUE(d.configure(codec, headers));
        for (size_t i = 0; i < loop.frames.size(); ++i) {
            ASSERT_EQ(d.decode(loop.frames[i]), 1) << "frame " << i;
            EXPECT_LT(lumaDifference(d.picture(), shape, static_cast<int>(i)), 1.0) << "frame " << i;
        }
        // A later stream without them starts from nothing: the headers of the last one are gone.
        ASSERT_TRUE(d.configure(codec));
        EXPECT_NE(d.decode(loop.frames[0]), 1);
    }
}

TEST(VideoDecoder, FullHeightPicturesGetTheirFieldsStacked) {
    struct Case {
        int w, h;
        bool stacked;
    };
    for (const Case c :
         {Case{704, 576, true}, Case{704, 480, true}, Case{352, 288, false}, Case{704, 240, false}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        AVFrame* f = labelledPicture(c.w, c.h);
        std::vector<uint8_t> out(DVR_MAX_VIDEO_BYTES + 1, 0xEE);
        int w = 0, h = 0;
        ASSERT_TRUE(VideoDecoder::copyPicture(f, out.data(), out.size(), w, h));
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        auto sourceRow = [&](int r, int rows) {
            if (!c.stacked)
                return r;
            return r < rows / 2 ? 2 * r : 2 * (r - rows / 2) + 1;
        };
        const size_t ySize = static_cast<size_t>(c.w) * c.h;
        for (int r = 0; r < c.h; ++r)
            ASSERT_EQ(out[r * c.w + 5], sourceRow(r, c.h) % 64) << "luma row " << r;
        for (int r = 0; r < c.h / 2; ++r) {
            ASSERT_EQ(out[ySize + r * (c.w / 2)], 64 + sourceRow(r, c.h / 2) % 64) << "U row " << r;
            ASSERT_EQ(out[ySize + ySize / 4 + r * (c.w / 2)], 128 + sourceRow(r, c.h / 2) % 64)
                << "V row " << r;
        }
        EXPECT_EQ(out[ySize * 3 / 2], 0xEE); // nothing written past the picture
        av_frame_free(&f);
    }
}

TEST(VideoDecoder, PicturesTheBufferCannotHoldAreRefused) {
    AVFrame* f = labelledPicture(352, 288);
    std::vector<uint8_t> out(352 * 288);
    int w, h;
    EXPECT_FALSE(VideoDecoder::copyPicture(f, out.data(), out.size(), w, h));
    av_frame_free(&f);
    AVFrame* big = labelledPicture(720, 576);
    out.resize(DVR_MAX_VIDEO_BYTES * 2);
    EXPECT_FALSE(VideoDecoder::copyPicture(big, out.data(), out.size(), w, h));
    av_frame_free(&big);
}

TEST(VideoDecoder, GarbageIsAnErrorNotACrash) {
    VideoDecoder d;
    ASSERT_TRUE(d.configure(ubo::proto::Codec::Mpeg4));
    std::vector<uint8_t> junk(5000);
    for (size_t i = 0; i < junk.size(); ++i)
        junk[i] = static_cast<uint8_t>(i * 7919 >> 3);
    int rc = d.decode(junk);
    EXPECT_LE(rc, 0);
}
