#include "ubo/protocol/Messages.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ubo::proto;

namespace {

using Status = MessageReader::Status;

void feed(MessageReader& r, const uint8_t* data, size_t n) {
    auto w = r.writable();
    ASSERT_GE(w.size(), n);
    std::memcpy(w.data(), data, n);
    r.commit(n);
}

} // namespace

TEST(MessageReader, ReassemblesMessagesFedByteByByte) {
    std::vector<uint8_t> wire;
    encode(wire, Notify{106, 0, 0});
    encode(wire, StreamEnd{3, 0});
    MessageReader r;
    std::vector<uint16_t> types;
    for (uint8_t b : wire) {
        feed(r, &b, 1);
        uint16_t type;
        std::span<const uint8_t> payload;
        Status s;
        while ((s = r.next(type, payload)) == Status::Message)
            types.push_back(type);
        ASSERT_EQ(s, Status::NeedMore);
    }
    EXPECT_EQ(types, (std::vector<uint16_t>{static_cast<uint16_t>(MsgType::Notify),
                                            static_cast<uint16_t>(MsgType::StreamEnd)}));
    EXPECT_EQ(r.buffered(), 0u);
}

TEST(MessageReader, FramingErrors) {
    struct Case {
        const char* name;
        size_t offset;
        std::vector<uint8_t> bytes;
        Status expected;
    };
    const Case cases[] = {
        {"bad magic", 0, {'X'}, Status::BadMagic},
        {"newer version", 4, {2}, Status::BadVersion},
        {"flags set", 5, {1}, Status::BadVersion},
        {"notify longer than its limit", 8, {0x00, 0x40, 0x00, 0x00}, Status::TooLong},
        {"unknown type above the general limit", 6, {0x77, 0x77, 0xFF, 0xFF, 0xFF, 0x7F}, Status::TooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> wire;
        encode(wire, Notify{106, 0, 0});
        std::copy(c.bytes.begin(), c.bytes.end(), wire.begin() + static_cast<long>(c.offset));
        MessageReader r;
        feed(r, wire.data(), wire.size());
        uint16_t type;
        std::span<const uint8_t> payload;
        EXPECT_EQ(r.next(type, payload), c.expected);
    }
}

TEST(MessageReader, UnknownTypeWithinLimitIsDeliveredForRefusal) {
    std::vector<uint8_t> wire;
    encode(wire, Notify{1, 2, 0});
    wire[6] = 0x34;
    wire[7] = 0x12;
    MessageReader r;
    feed(r, wire.data(), wire.size());
    uint16_t type;
    std::span<const uint8_t> payload;
    ASSERT_EQ(r.next(type, payload), Status::Message);
    EXPECT_EQ(type, 0x1234);
    EXPECT_EQ(payload.size(), 9u);
}

TEST(MessageReader, HoldsTheLargestVideoFrame) {
    std::vector<uint8_t> data(kMaxVideoData, 0x5A);
    std::vector<uint8_t> wire;
    encode(wire, VideoFrame{1, 0, 1, {}, 1, data});
    MessageReader r;
    size_t fed = 0;
    while (fed < wire.size()) {
        auto w = r.writable();
        ASSERT_FALSE(w.empty());
        size_t n = std::min(w.size(), wire.size() - fed);
        std::memcpy(w.data(), wire.data() + fed, n);
        r.commit(n);
        fed += n;
    }
    uint16_t type;
    std::span<const uint8_t> payload;
    ASSERT_EQ(r.next(type, payload), Status::Message);
    VideoFrame v;
    ASSERT_TRUE(decode(payload, v));
    EXPECT_EQ(v.data.size(), kMaxVideoData);
}
