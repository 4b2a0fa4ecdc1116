#include "VideoDecoder.h"
#include "qvdvrsdk.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

using qvdvr::VideoDecoder;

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

} // namespace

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
