// Both codecs end to end: what the recorder encodes, live or recorded, the SDK hands out as the
// picture the synthetic camera drew, its fields stacked where the picture has full height.

#include "SdkTestSupport.h"

#include "ubo/recorder/SyntheticVideo.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>

using namespace sdktest;
namespace proto = ubo::proto;

namespace {

constexpr int kLoopFrames = 24; // the recorder's default
constexpr int kCameras = 4;     // model 2
constexpr int kPicturesPerCamera = 3;

struct CodecCase {
    const char* name;
    std::vector<std::string> args;
    std::string config; // configuration file text; empty: none
    int width, height;
    unsigned h264Cameras; // bit c: camera c sends H.264, else MPEG-4
};

void PrintTo(const CodecCase& c, std::ostream* os) {
    *os << c.name;
}

const CodecCase kCases[] = {
    {"H264D1Pal", {"--codec", "h264", "--resolution", "704x576"}, "", 704, 576, 0xF},
    {"H264D1Ntsc", {"--codec", "h264", "--standard", "NTSC", "--resolution", "704x480"}, "", 704, 480, 0xF},
    {"H264HalfD1Pal", {"--codec", "h264", "--resolution", "704x288"}, "", 704, 288, 0xF},
    {"Mpeg4D1Pal", {"--resolution", "704x576"}, "", 704, 576, 0x0},
    {"MixedD1Pal",
     {"--resolution", "704x576", "--camera.4.codec", "h264"},
     "codec = h264\ncamera.2.codec = mpeg4\ncamera.4.codec = mpeg4\n",
     704,
     576,
     0xD},
};

std::vector<std::string> recorderArgs(const CodecCase& c) {
    std::vector<std::string> args = {"--model", "2"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    return args;
}

// The picture camera `camera` drew for loop frame `index`, laid out as the SDK hands pictures out:
// planar 4:2:0, a full-height picture's even rows first, then its odd rows, in every plane.
std::vector<uint8_t> drawnPicture(int camera, int index, int w, int h) {
    ubo::recorder::LoopSpec shape;
    shape.camera = camera;
    shape.title = "Camera " + std::to_string(camera + 1);
    shape.width = w;
    shape.height = h;
    shape.frames = kLoopFrames;
    const size_t ySize = static_cast<size_t>(w) * h;
    std::vector<uint8_t> drawn(ySize * 3 / 2);
    ubo::recorder::renderFrame(shape, index, drawn.data(), w, drawn.data() + ySize,
                               drawn.data() + ySize * 5 / 4, w / 2);
    if (h != 480 && h != 576)
        return drawn;
    std::vector<uint8_t> stacked(drawn.size());
    auto plane = [&](size_t at, int pw, int ph) {
        for (int r = 0; r < ph; ++r) {
            const int from = r < ph / 2 ? 2 * r : 2 * (r - ph / 2) + 1;
            std::copy_n(drawn.begin() + static_cast<ptrdiff_t>(at + static_cast<size_t>(from) * pw), pw,
                        stacked.begin() + static_cast<ptrdiff_t>(at + static_cast<size_t>(r) * pw));
        }
    };
    plane(0, w, h);
    plane(ySize, w / 2, h / 2);
    plane(ySize * 5 / 4, w / 2, h / 2);
    return stacked;
}

// Mean absolute difference of each plane (Y, U, V).
std::array<double, 3> planeDifference(const uint8_t* got, const std::vector<uint8_t>& want, int w, int h) {
    const size_t ySize = static_cast<size_t>(w) * h;
    const size_t begin[4] = {0, ySize, ySize * 5 / 4, ySize * 3 / 2};
    std::array<double, 3> d{};
    for (int p = 0; p < 3; ++p) {
        long sum = 0;
        for (size_t i = begin[p]; i < begin[p + 1]; ++i)
            sum += std::abs(int(got[i]) - int(want[i]));
        d[p] = static_cast<double>(sum) / static_cast<double>(begin[p + 1] - begin[p]);
    }
    return d;
}

// A time of yesterday at which every camera records: in the middle of a quarter hour that each
// camera's recording touches (a run starts or ends at most two minutes into or before the end of
// one), so [from, to] holds recordings of them all.
bool everyCameraRecords(int h, _sDVR_DTIME& from, _sDVR_DTIME& to) {
    const Day d = recorderDay(h, 1);
    const auto map = dayMap(h, d);
    for (int slot = 0; slot < 96; ++slot) {
        bool all = true;
        for (int c = 0; c < kCameras; ++c)
            all = all && map[c].count(slot);
        if (all) {
            from = at(d, slot / 4, slot % 4 * 15 + 2, 30);
            to = at(d, slot / 4, slot % 4 * 15 + 12, 30);
            return true;
        }
    }
    return false;
}

enum class Playback { Live, Search };

void PrintTo(Playback p, std::ostream* os) {
    *os << (p == Playback::Live ? "live" : "search");
}

class CodecTest : public RecorderTest,
                  public ::testing::WithParamInterface<std::tuple<CodecCase, Playback>> {};

TEST_P(CodecTest, EveryCameraDeliversItsOwnPictureDecoded) {
    const auto& [c, playback] = GetParam();
    startRecorder(recorderArgs(c), c.config);
    const int h = open();
    ASSERT_GE(h, 0);
    _sDVR_DTIME from{}, to{};
    if (playback == Playback::Live) {
        ASSERT_EQ(dvrPlayLiveStream(h, 0xF, 0xFFFF, 0), DVR_OK);
    } else {
        ASSERT_TRUE(everyCameraRecords(h, from, to)) << "no quarter hour yesterday that all cameras recorded";
        ASSERT_EQ(dvrPlaySearchStream(h, &from, &to, 0xF, 1, 1, 0), DVR_OK);
    }
    std::map<int, int> checked; // camera -> pictures compared
    auto enough = [&] {
        return checked.size() == kCameras && std::all_of(checked.begin(), checked.end(), [](auto& e) {
                   return e.second >= kPicturesPerCamera;
               });
    };
    std::vector<uint8_t> buf;
    _sDVR_FRAME_HEADER hdr{};
    for (int n = 0; n < 400 && !enough(); ++n) {
        ASSERT_EQ(nextFrame(h, hdr, buf), DVR_OK) << "frame " << n;
        ASSERT_EQ(hdr.kind, DVR_FRAME_VIDEO);
        ASSERT_LT(hdr.camera, kCameras);
        ASSERT_EQ(hdr.width, c.width);
        ASSERT_EQ(hdr.height, c.height);
        ASSERT_EQ(hdr.length, static_cast<uint32_t>(c.width * c.height * 3 / 2));
        if (playback == Playback::Search) {
            ASSERT_GE(wallSeconds(hdr.time), wallSeconds(from));
            ASSERT_LE(wallSeconds(hdr.time), wallSeconds(to));
        }
        // Every stream starts its cameras' loops at their key frame, so the sequence number tells
        // which picture of the loop this is.
        const int index = static_cast<int>(hdr.sequence % kLoopFrames);
        const auto d = planeDifference(buf.data(), drawnPicture(hdr.camera, index, c.width, c.height),
                                       c.width, c.height);
        // Coding loses a fraction of a level here. The next picture of the loop differs by about 2
        // in luma, another camera by 3 or more in U or V, the fields left unstacked by about 20.
        EXPECT_LT(d[0], 1.0) << "luma of camera " << int(hdr.camera) << ", loop frame " << index;
        EXPECT_LT(d[1], 0.5) << "U of camera " << int(hdr.camera) << ", loop frame " << index;
        EXPECT_LT(d[2], 0.5) << "V of camera " << int(hdr.camera) << ", loop frame " << index;
        ++checked[hdr.camera];
    }
    EXPECT_TRUE(enough()) << "cameras seen: " << checked.size();
    DvrStats st{};
    ASSERT_EQ(dvrGetStats(h, &st), DVR_OK);
    EXPECT_EQ(st.decodeErrors, 0u);
}

INSTANTIATE_TEST_SUITE_P(Codecs, CodecTest,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Playback::Live, Playback::Search)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Playback::Live ? "Live" : "Search");
                         });

class CodecOnTheWireTest : public RecorderTest, public ::testing::WithParamInterface<CodecCase> {};

// The SDK hides which codec a picture came in; the stream info of each camera tells it.
TEST_P(CodecOnTheWireTest, EachCameraNamesItsCodec) {
    const CodecCase& c = GetParam();
    startRecorder(recorderArgs(c), c.config);
    proto::MessageReader r;
    const int fd = rawLogin(recorder.port(), r);
    ASSERT_GE(fd, 0);
    std::vector<uint8_t> out, payload;
    proto::encode(out, proto::PlayLive{1, 0xF, proto::kNoAudioCamera});
    sendBytes(fd, out);
    std::map<int, proto::Codec> codecs;
    uint16_t type;
    for (int n = 0; n < 200 && codecs.size() < kCameras && readMessage(fd, r, type, payload); ++n) {
        proto::StreamInfo si;
        if (type == static_cast<uint16_t>(proto::MsgType::StreamInfo) && proto::decode(payload, si)) {
            codecs[si.camera] = si.codec;
            EXPECT_EQ(si.width, c.width);
            EXPECT_EQ(si.height, c.height);
        }
    }
    ::close(fd);
    ASSERT_EQ(codecs.size(), static_cast<size_t>(kCameras));
    for (int cam = 0; cam < kCameras; ++cam)
        EXPECT_EQ(codecs[cam], (c.h264Cameras >> cam) & 1 ? proto::Codec::H264 : proto::Codec::Mpeg4)
            << "camera " << cam + 1;
}

INSTANTIATE_TEST_SUITE_P(Codecs, CodecOnTheWireTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
