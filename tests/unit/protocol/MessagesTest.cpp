#include "ubo/protocol/Messages.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ubo::proto;

namespace {

// Splits one encoded message into its type and payload.
std::pair<uint16_t, std::vector<uint8_t>> split(const std::vector<uint8_t>& wire) {
    EXPECT_GE(wire.size(), kHeaderSize);
    uint16_t type = static_cast<uint16_t>(wire[6] | (wire[7] << 8));
    uint32_t len = wire[8] | (wire[9] << 8) | (wire[10] << 16) | (static_cast<uint32_t>(wire[11]) << 24);
    EXPECT_EQ(len, wire.size() - kHeaderSize);
    return {type, std::vector<uint8_t>(wire.begin() + kHeaderSize, wire.end())};
}

WireTime sampleTime() {
    WireTime t;
    t.year = 2024;
    t.month = 2;
    t.day = 29;
    t.hour = 23;
    t.minute = 59;
    t.second = 59;
    t.zoneA = 540;
    t.zoneB = 60;
    return t;
}

// A well-formed payload of every decodable message, with the decoder that must accept it.
struct Case {
    const char* name;
    std::vector<uint8_t> wire;
    std::function<bool(std::span<const uint8_t>)> decodes;
};

template <class T> std::function<bool(std::span<const uint8_t>)> decoder() {
    return [](std::span<const uint8_t> p) {
        T m;
        return decode(p, m);
    };
}

std::vector<Case> allCases() {
    std::vector<Case> cases;
    auto add = [&](const char* name, auto fill, std::function<bool(std::span<const uint8_t>)> d) {
        Case c{name, {}, d};
        fill(c.wire);
        cases.push_back(std::move(c));
    };
    add(
        "hello",
        [](auto& o) {
            encode(o, ServerHello{1, {}, "Ubo Server"});
        },
        decoder<ServerHello>());
    add(
        "login",
        [](auto& o) {
            encode(o, LoginRequest{1, "ADMIN", {}, {}});
        },
        decoder<LoginRequest>());
    add(
        "login reply",
        [](auto& o) {
            encode(o, LoginReply{0, 5, 1, 1, 16});
        },
        decoder<LoginReply>());
    add(
        "get clock", [](auto& o) { encode(o, MsgType::GetClock, SimpleRequest{7}); },
        decoder<SimpleRequest>());
    add(
        "play live",
        [](auto& o) {
            encode(o, PlayLive{1, 0xFFFF, 3});
        },
        decoder<PlayLive>());
    add(
        "play search",
        [](auto& o) {
            encode(o, PlaySearch{2, sampleTime(), sampleTime(), 1, 0, 64});
        },
        decoder<PlaySearch>());
    add(
        "get log",
        [](auto& o) {
            encode(o, GetLog{3, sampleTime(), sampleTime(), 0x3F, 100});
        },
        decoder<GetLog>());
    add(
        "search backup",
        [](auto& o) {
            SearchBackup b;
            b.requestId = 4;
            b.mask = 0x8005;
            b.audioMask = 0x0004;
            for (int c : {0, 2, 15})
                b.from[c] = b.to[c] = sampleTime();
            encode(o, b);
        },
        decoder<SearchBackup>());
    add(
        "ptz swing",
        [](auto& o) {
            encode(o, ControlPtz{5, 15, 11, 2, 255});
        },
        decoder<ControlPtz>());
    add(
        "backup camera end",
        [](auto& o) {
            encode(o, BackupCameraEnd{4, 15, 1});
        },
        decoder<BackupCameraEnd>());
    add(
        "reply", [](auto& o) { encodeReply(o, 9, 1010); }, decoder<Reply>());
    add(
        "stream info",
        [](auto& o) {
            encode(o, StreamInfo{1, 15, Codec::Mpeg4, 704, 576, {}});
        },
        decoder<StreamInfo>());
    static const uint8_t data[3] = {1, 2, 3};
    add(
        "video",
        [](auto& o) {
            encode(o, VideoFrame{1, 2, 1, sampleTime(), 5, data});
        },
        decoder<VideoFrame>());
    add(
        "audio",
        [](auto& o) {
            encode(o, AudioFrame{1, 2, sampleTime(), data});
        },
        decoder<AudioFrame>());
    add(
        "stream end",
        [](auto& o) {
            encode(o, StreamEnd{4, 0});
        },
        decoder<StreamEnd>());
    add(
        "notify",
        [](auto& o) {
            encode(o, Notify{101, 0x10003, 1});
        },
        decoder<Notify>());
    add(
        "refused",
        [](auto& o) {
            encode(o, Refused{0x0777, 1013});
        },
        decoder<Refused>());
    return cases;
}

} // namespace

TEST(Messages, EveryMessageDecodesWholeButNotTruncatedOrPadded) {
    for (const Case& c : allCases()) {
        SCOPED_TRACE(c.name);
        auto [type, payload] = split(c.wire);
        EXPECT_LE(payload.size(), maxPayloadFor(type));
        EXPECT_TRUE(c.decodes(payload));
        for (size_t n = 0; n < payload.size(); ++n)
            EXPECT_FALSE(c.decodes(std::span<const uint8_t>(payload.data(), n))) << "truncated to " << n;
        // Reply carries a free-form body; every other message must be read to its end.
        if (std::string(c.name) != "reply") {
            payload.push_back(0);
            EXPECT_FALSE(c.decodes(payload));
        }
    }
}

TEST(Messages, RoundTripKeepsFields) {
    std::vector<uint8_t> wire;
    static const uint8_t data[4] = {9, 8, 7, 6};
    encode(wire, VideoFrame{0xDEADBEEF, 15, 1, sampleTime(), 77, data});
    auto [type, payload] = split(wire);
    EXPECT_EQ(type, static_cast<uint16_t>(MsgType::VideoFrame));
    VideoFrame v;
    ASSERT_TRUE(decode(payload, v));
    EXPECT_EQ(v.streamId, 0xDEADBEEFu);
    EXPECT_EQ(v.camera, 15);
    EXPECT_EQ(v.time, sampleTime());
    EXPECT_EQ(v.sequence, 77u);
    EXPECT_EQ(std::vector<uint8_t>(v.data.begin(), v.data.end()), std::vector<uint8_t>(data, data + 4));

    LogReply lr;
    lr.count = 100;
    for (int i = 0; i < 100; ++i)
        lr.entries[i] = LogEntry{sampleTime(), i % 16, 16, 0x8000, static_cast<uint16_t>(i), 0};
    wire.clear();
    encodeReply(wire, 5, lr);
    auto [t2, p2] = split(wire);
    Reply r;
    ASSERT_TRUE(decode(p2, r));
    LogReply back;
    ASSERT_TRUE(decode(r.body, back));
    ASSERT_EQ(back.count, 100);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(back.entries[i], lr.entries[i]);

    CameraInfoReply ci;
    ci.count = 2;
    ci.standard = 1;
    std::memcpy(ci.cameras[1].title.data(), "Back door", 9);
    ci.cameras[1].covert = 1;
    wire.clear();
    encodeReply(wire, 6, ci);
    auto [t3, p3] = split(wire);
    ASSERT_TRUE(decode(p3, r));
    CameraInfoReply ci2;
    ASSERT_TRUE(decode(r.body, ci2));
    EXPECT_EQ(ci2.count, 2);
    EXPECT_STREQ(ci2.cameras[1].title.data(), "Back door");
    EXPECT_EQ(ci2.cameras[1].covert, 1);
}

TEST(Messages, SearchBackupCarriesTheRangesOfItsCamerasOnly) {
    SearchBackup b;
    b.requestId = 11;
    b.mask = 0x0006;
    b.audioMask = 0x0002;
    WireTime later = sampleTime();
    later.day = 1;
    later.month = 3;
    b.from[1] = sampleTime();
    b.to[1] = later;
    b.from[2] = later;
    b.to[2] = later;
    b.from[5] = sampleTime(); // not in the mask: not sent
    std::vector<uint8_t> wire;
    encode(wire, b);
    auto [type, payload] = split(wire);
    EXPECT_EQ(type, static_cast<uint16_t>(MsgType::SearchBackup));
    EXPECT_EQ(payload.size(), 8u + 2 * 2 * 15);
    SearchBackup back;
    ASSERT_TRUE(decode(payload, back));
    EXPECT_EQ(back.mask, 0x0006);
    EXPECT_EQ(back.audioMask, 0x0002);
    EXPECT_EQ(back.from[1], sampleTime());
    EXPECT_EQ(back.to[1], later);
    EXPECT_EQ(back.from[2], later);
    EXPECT_EQ(back.from[5], WireTime{});

    // Sound of a camera that is not backed up, an empty mask and a camera past 15 are malformed.
    for (auto [mask, audio] : {std::pair<uint16_t, uint16_t>{0x0006, 0x0009}, {0, 0}}) {
        SearchBackup bad = b;
        bad.mask = mask;
        bad.audioMask = audio;
        wire.clear();
        encode(wire, bad);
        auto [t, p] = split(wire);
        EXPECT_FALSE(decode(p, back)) << mask << " " << audio;
    }
    wire.clear();
    encode(wire, BackupCameraEnd{1, 16, 1});
    auto [t2, p2] = split(wire);
    BackupCameraEnd e;
    EXPECT_FALSE(decode(p2, e));
}

TEST(Messages, OutOfRangeFieldsAreRejected) {
    struct Bad {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> fill;
        std::function<bool(std::span<const uint8_t>)> decodes;
    };
    const Bad cases[] = {
        {"empty camera mask",
         [](auto& o) {
             encode(o, PlayLive{1, 0, 0xFFFF});
         },
         decoder<PlayLive>()},
        {"audio camera 16",
         [](auto& o) {
             encode(o, PlayLive{1, 1, 16});
         },
         decoder<PlayLive>()},
        {"speed 3",
         [](auto& o) {
             encode(o, PlaySearch{1, {}, {}, 1, 1, 3});
         },
         decoder<PlaySearch>()},
        {"speed 128",
         [](auto& o) {
             encode(o, PlaySearch{1, {}, {}, 1, 1, 128});
         },
         decoder<PlaySearch>()},
        {"direction 2",
         [](auto& o) {
             encode(o, PlaySearch{1, {}, {}, 1, 2, 1});
         },
         decoder<PlaySearch>()},
        {"log of 101",
         [](auto& o) {
             encode(o, GetLog{1, {}, {}, 0x3F, 101});
         },
         decoder<GetLog>()},
        {"log of 0",
         [](auto& o) {
             encode(o, GetLog{1, {}, {}, 0x3F, 0});
         },
         decoder<GetLog>()},
        {"ptz camera 16",
         [](auto& o) {
             encode(o, ControlPtz{1, 16, 0, 0, 0});
         },
         decoder<ControlPtz>()},
        {"ptz command 12",
         [](auto& o) {
             encode(o, ControlPtz{1, 0, 12, 0, 0});
         },
         decoder<ControlPtz>()},
        {"camera 16",
         [](auto& o) {
             encode(o, StreamInfo{1, 16, Codec::Mpeg4, 352, 288, {}});
         },
         decoder<StreamInfo>()},
        {"frame too wide",
         [](auto& o) {
             encode(o, StreamInfo{1, 0, Codec::Mpeg4, 720, 576, {}});
         },
         decoder<StreamInfo>()},
        {"odd height",
         [](auto& o) {
             encode(o, StreamInfo{1, 0, Codec::Mpeg4, 352, 287, {}});
         },
         decoder<StreamInfo>()},
        {"unknown codec",
         [](auto& o) {
             encode(o, StreamInfo{1, 0, static_cast<Codec>(9), 352, 288, {}});
         },
         decoder<StreamInfo>()},
        {"empty video",
         [](auto& o) {
             encode(o, VideoFrame{1, 0, 0, {}, 0, {}});
         },
         decoder<VideoFrame>()},
        {"long user",
         [](auto& o) {
             encode(o, LoginRequest{1, std::string(32, 'A'), {}, {}});
         },
         decoder<LoginRequest>()},
        {"user with NUL",
         [](auto& o) {
             encode(o, LoginRequest{1, std::string("AD\0MIN", 6), {}, {}});
         },
         decoder<LoginRequest>()},
        {"group 4",
         [](auto& o) {
             encode(o, LoginReply{0, 5, 4, 1, 16});
         },
         decoder<LoginReply>()},
        {"17 cameras",
         [](auto& o) {
             encode(o, LoginReply{0, 5, 1, 1, 17});
         },
         decoder<LoginReply>()},
        {"closing 2",
         [](auto& o) {
             encode(o, Notify{101, 0, 2});
         },
         decoder<Notify>()},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> wire;
        c.fill(wire);
        EXPECT_FALSE(c.decodes(split(wire).second));
    }
}

TEST(Messages, LogReplyCountMustMatchBody) {
    LogReply lr;
    lr.count = 2;
    std::vector<uint8_t> wire;
    encodeReply(wire, 1, lr);
    auto payload = split(wire).second;
    Reply r;
    ASSERT_TRUE(decode(payload, r));
    std::vector<uint8_t> body(r.body.begin(), r.body.end());
    body[0] = 3; // claims one entry more than it holds
    LogReply out;
    EXPECT_FALSE(decode(body, out));
    body[0] = 101;
    body[1] = 0;
    EXPECT_FALSE(decode(body, out));
}

TEST(Messages, FailedReplyCarriesNoBody) {
    std::vector<uint8_t> payload = {1, 0, 0, 0, 0xF2, 0x03, 0, 0, 0xAA}; // id 1, result 1010, one byte
    Reply r;
    EXPECT_FALSE(decode(payload, r));
    payload.pop_back();
    EXPECT_TRUE(decode(payload, r));
    EXPECT_EQ(r.result, 1010u);
}

TEST(Messages, TimeValidation) {
    EXPECT_TRUE(isValidTime(sampleTime()));
    WireTime t = sampleTime();
    t.year = 2023; // not a leap year: 29 February does not exist
    EXPECT_FALSE(isValidTime(t));
    t = sampleTime();
    t.hour = 24;
    EXPECT_FALSE(isValidTime(t));
    t = sampleTime();
    t.zoneA = 100000;
    EXPECT_FALSE(isValidTime(t));
    EXPECT_FALSE(isValidTime(WireTime{}));
}
