// A misbehaving recorder and a misbehaving client: every malformed message ends that connection
// cleanly, and a message of an unknown type is refused without ending it.

#include "SdkTestSupport.h"

#include "ubo/protocol/Messages.h"
#include "ubo/protocol/Socket.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace sdktest;
namespace proto = ubo::proto;

namespace {

// A recorder that logs anyone in (one camera) and then runs a script.
class FakeRecorder {
public:
    using Script = std::function<void(int fd, proto::MessageReader& r)>;
    explicit FakeRecorder(Script script) : script_(std::move(script)) {
        fd_ = proto::listenTcp("127.0.0.1", 0);
        port_ = proto::boundPort(fd_);
        thread_ = std::thread([this] {
            while (!stop_) {
                if (proto::waitReadable(fd_, 100) != 1)
                    continue;
                int c = accept(fd_, nullptr, nullptr);
                if (c < 0)
                    continue;
                proto::MessageReader r;
                std::vector<uint8_t> out, payload;
                proto::encode(out, proto::ServerHello{});
                sendBytes(c, out);
                uint16_t type;
                if (readMessage(c, r, type, payload)) {
                    out.clear();
                    proto::encode(out, proto::LoginReply{0, 5, 1, 1, 1});
                    sendBytes(c, out);
                    script_(c, r);
                    // Linger until the client hangs up, so a close is the client's doing.
                    while (readMessage(c, r, type, payload, 2000)) {
                    }
                }
                ::close(c);
            }
        });
    }
    ~FakeRecorder() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }

private:
    Script script_;
    int fd_ = -1, port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

std::vector<uint8_t> notifyMessage(uint32_t code) {
    std::vector<uint8_t> m;
    proto::encode(m, proto::Notify{code, 0, 0});
    return m;
}

} // namespace

TEST(MalformedPeer, BrokenRecorderMessagesEndTheConnectionWithANotification) {
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> message;
    };
    const Case cases[] = {
        {"bad magic",
         [] {
             auto m = notifyMessage(106);
             m[0] = 'X';
             return m;
         }},
        {"newer version",
         [] {
             auto m = notifyMessage(106);
             m[4] = 9;
             return m;
         }},
        {"oversized length",
         [] {
             auto m = notifyMessage(106);
             m[11] = 0x7F;
             return m;
         }},
        {"truncated notify",
         [] {
             auto m = notifyMessage(106);
             m[8] = 3;
             m.resize(15);
             return m;
         }},
        {"camera 16",
         [] {
             std::vector<uint8_t> m;
             static const uint8_t data[1] = {0};
             proto::encode(m, proto::VideoFrame{1, 16, 0, {}, 0, data});
             return m;
         }},
        {"login message after login",
         [] {
             std::vector<uint8_t> m;
             proto::encode(m, proto::LoginReply{0, 5, 1, 1, 1});
             return m;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRecorder fake([&](int fd, proto::MessageReader&) { sendBytes(fd, c.message()); });
        Notifications notes;
        auto target = notes.target();
        const int h = dvrOpen("127.0.0.1", fake.port(), "ADMIN", "1234", &target, 5000);
        ASSERT_GE(h, 0) << dvrGetLastError(-1);
        ASSERT_TRUE(notes.waitFor(DVR_NOTIFY_EVENT));
        _sDVR_NOTIFY n{};
        ASSERT_EQ(dvrGetNotify(h, &n), DVR_OK);
        EXPECT_EQ(n.code, DVR_EVENT_CLOSED);
        int32_t zone[2];
        EXPECT_EQ(dvrGetTimezone(h, zone), DVR_ERR_TRANSFER);
        EXPECT_EQ(dvrClose(h), DVR_OK);
    }
}

TEST(MalformedPeer, UnknownRecorderMessageIsRefusedAndTheConnectionGoesOn) {
    std::atomic<bool> refused{false};
    FakeRecorder fake([&](int fd, proto::MessageReader& r) {
        std::vector<uint8_t> m = notifyMessage(106);
        m[6] = 0x77; // type 0x7777, a message of some later version
        m[7] = 0x77;
        sendBytes(fd, m);
        uint16_t type;
        std::vector<uint8_t> payload;
        if (readMessage(fd, r, type, payload) && type == static_cast<uint16_t>(proto::MsgType::Refused)) {
            proto::Refused ref;
            refused = proto::decode(payload, ref) && ref.type == 0x7777;
        }
        sendBytes(fd, notifyMessage(106));
    });
    Notifications notes;
    auto target = notes.target();
    const int h = dvrOpen("127.0.0.1", fake.port(), "ADMIN", "1234", &target, 5000);
    ASSERT_GE(h, 0);
    ASSERT_TRUE(notes.waitFor(DVR_NOTIFY_EVENT));
    _sDVR_NOTIFY n{};
    ASSERT_EQ(dvrGetNotify(h, &n), DVR_OK);
    EXPECT_EQ(n.code, DVR_EVENT_TITLES_CHANGED);
    EXPECT_TRUE(refused.load());
    dvrClose(h);
}

TEST(MalformedPeer, ReplyOutOfRangeIsAProtocolError) {
    FakeRecorder fake([&](int fd, proto::MessageReader& r) {
        uint16_t type;
        std::vector<uint8_t> payload;
        if (!readMessage(fd, r, type, payload))
            return;
        proto::SimpleRequest req;
        proto::decode(payload, req);
        // A camera info reply that claims 17 cameras.
        std::vector<uint8_t> m;
        proto::encodeReply(m, req.requestId, proto::CameraInfoReply{});
        const size_t countAt = proto::kHeaderSize + 8;
        m[countAt] = 17;
        sendBytes(fd, m);
    });
    const int h = dvrOpen("127.0.0.1", fake.port(), "ADMIN", "1234", nullptr, 5000);
    ASSERT_GE(h, 0);
    _sDVR_CAMERA_INFO* info = nullptr;
    EXPECT_EQ(dvrGetCameraInfo(h, &info), DVR_ERR_PROTOCOL);
    EXPECT_EQ(info, nullptr);
    dvrClose(h);
}

TEST_F(RecorderTest, RecorderRefusesUnknownClientMessagesAndDropsMalformedOnes) {
    startRecorder();
    proto::MessageReader r;
    const int fd = rawLogin(recorder.port(), r);
    ASSERT_GE(fd, 0);
    uint16_t type;
    std::vector<uint8_t> payload, out;

    // Unknown type: refused, and the connection still answers.
    out.clear();
    proto::encode(out, static_cast<proto::MsgType>(0x0999), proto::SimpleRequest{5});
    sendBytes(fd, out);
    ASSERT_TRUE(readMessage(fd, r, type, payload));
    ASSERT_EQ(type, static_cast<uint16_t>(proto::MsgType::Refused));
    out.clear();
    proto::encode(out, proto::MsgType::GetClock, proto::SimpleRequest{6});
    sendBytes(fd, out);
    ASSERT_TRUE(readMessage(fd, r, type, payload));
    proto::Reply rep;
    ASSERT_TRUE(proto::decode(payload, rep));
    EXPECT_EQ(rep.requestId, 6u);

    // Malformed: a live request without cameras. The recorder hangs up.
    out.clear();
    proto::encode(out, proto::PlayLive{7, 0, 0xFFFF});
    sendBytes(fd, out);
    EXPECT_FALSE(readMessage(fd, r, type, payload));
    ::close(fd);
    // And goes on serving others.
    int h = open();
    EXPECT_GE(h, 0);
}
