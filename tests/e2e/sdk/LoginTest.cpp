#include "SdkTestSupport.h"

#include "ubo/protocol/Messages.h"
#include "ubo/protocol/Socket.h"

#include <atomic>
#include <cstring>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace sdktest;

namespace {

// A TCP peer on a free port that runs one scripted exchange per connection.
class FakePeer {
public:
    explicit FakePeer(std::function<void(int fd)> script) : script_(std::move(script)) {
        fd_ = ubo::proto::listenTcp("127.0.0.1", 0);
        port_ = ubo::proto::boundPort(fd_);
        thread_ = std::thread([this] {
            while (!stop_) {
                if (ubo::proto::waitReadable(fd_, 100) != 1)
                    continue;
                int c = accept(fd_, nullptr, nullptr);
                if (c < 0)
                    continue;
                script_(c);
                ::close(c);
            }
        });
    }
    ~FakePeer() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }

private:
    std::function<void(int)> script_;
    int fd_ = -1, port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace

TEST_F(RecorderTest, EachLoginFailureHasItsCode) {
    startRecorder({"--max-clients", "1", "--account", "ADMIN 1234 1", "--account", "GUEST 22 3"});
    struct Case {
        const char* name;
        const char* user;
        const char* password;
        int code;
    };
    const Case cases[] = {
        {"unknown user", "NOBODY", "1234", DVR_ERR_USER},
        {"wrong password", "ADMIN", "4321", DVR_ERR_PASSWORD},
        {"password of another account", "ADMIN", "22", DVR_ERR_PASSWORD},
        {"user ID is case-sensitive", "admin", "1234", DVR_ERR_USER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dvrOpen("127.0.0.1", recorder.port(), c.user, c.password, nullptr, 5000), -1);
        EXPECT_EQ(dvrGetLastError(-1), c.code);
    }
    // The one client allowed is in; the next is over the limit.
    int h = open();
    ASSERT_GE(h, 0);
    EXPECT_EQ(dvrOpen("127.0.0.1", recorder.port(), "GUEST", "22", nullptr, 5000), -1);
    EXPECT_EQ(dvrGetLastError(-1), DVR_ERR_TOO_MANY_CLIENTS);
    dvrClose(h);
    handles.clear();
    EXPECT_EQ(recorder.control("backup-session on"), "ok");
    EXPECT_EQ(dvrOpen("127.0.0.1", recorder.port(), "ADMIN", "1234", nullptr, 5000), -1);
    EXPECT_EQ(dvrGetLastError(-1), DVR_ERR_BACKUP_SESSION);
    EXPECT_EQ(recorder.control("backup-session off"), "ok");
    int g = dvrOpen("127.0.0.1", recorder.port(), "GUEST", "22", nullptr, 5000);
    ASSERT_GE(g, 0);
    int group = 0;
    EXPECT_EQ(dvrGetAccountGroup(g, &group), DVR_OK);
    EXPECT_EQ(group, 3);
    dvrClose(g);
}

TEST(Login, NoRecorderAndWrongPeers) {
    // A port nobody listens on.
    int fd = ubo::proto::listenTcp("127.0.0.1", 0);
    const int freePort = ubo::proto::boundPort(fd);
    ::close(fd);
    EXPECT_EQ(dvrOpen("127.0.0.1", freePort, "ADMIN", "1234", nullptr, 2000), -1);
    EXPECT_EQ(dvrGetLastError(-1), DVR_ERR_CONNECT);

    // A peer that accepts and says nothing: the transfer times out.
    FakePeer silent([](int c) { ubo::proto::waitReadable(c, 3000); });
    EXPECT_EQ(dvrOpen("127.0.0.1", silent.port(), "ADMIN", "1234", nullptr, 300), -1);
    EXPECT_EQ(dvrGetLastError(-1), DVR_ERR_TRANSFER);

    // A peer that speaks something else.
    FakePeer http([](int c) {
        const char reply[] = "HTTP/1.0 400 Bad Request\r\n\r\n";
        ubo::proto::sendAll(c, reply, sizeof reply - 1);
    });
    EXPECT_EQ(dvrOpen("127.0.0.1", http.port(), "ADMIN", "1234", nullptr, 2000), -1);
    EXPECT_EQ(dvrGetLastError(-1), DVR_ERR_PROTOCOL);
}

// A login given up by another thread ends with DVR_ERR_CLOSED however far it got; its timeout
// here is far longer than the test may run, so a login that did not end would hang it.
TEST(Login, AnAbandonedLoginEndsWhereverItWaits) {
    constexpr int kNeverMs = 10 * 60 * 1000;
    // Takes connections into its backlog and never answers them.
    int silent = ubo::proto::listenTcp("127.0.0.1", 0);
    ASSERT_GE(silent, 0);
    const int port = ubo::proto::boundPort(silent);

    struct Case {
        const char* what;
        bool cancelFirst;
    };
    const Case cases[] = {
        {"cancelled before the login begins", true},
        {"cancelled while the recorder's greeting is awaited", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DvrOpenCancel* token = dvrNewOpenCancel();
        ASSERT_NE(token, nullptr);
        if (c.cancelFirst)
            dvrCancelOpen(token);
        int handle = 0, error = 0;
        std::thread login([&] {
            handle = dvrOpenCancellable("127.0.0.1", port, "ADMIN", "1234", nullptr, kNeverMs, token);
            error = dvrGetLastError(-1);
        });
        if (!c.cancelFirst) {
            // The connection waits in the backlog: the login is past its connect.
            ASSERT_EQ(ubo::proto::waitReadable(silent, 20000), 1);
            dvrCancelOpen(token);
        }
        login.join();
        EXPECT_EQ(handle, -1);
        EXPECT_EQ(error, DVR_ERR_CLOSED);
        // Its connection was closed: the peer reads its end.
        if (!c.cancelFirst) {
            const int accepted = ::accept(silent, nullptr, nullptr);
            ASSERT_GE(accepted, 0);
            char byte;
            EXPECT_EQ(::recv(accepted, &byte, 1, 0), 0);
            ::close(accepted);
        }
        dvrFreeOpenCancel(token);
    }
    ::close(silent);

    // A token never cancelled changes nothing: the login fails as dvrOpen's would.
    FakePeer http([](int c) {
        const char reply[] = "HTTP/1.0 400 Bad Request\r\n\r\n";
        ubo::proto::sendAll(c, reply, sizeof reply - 1);
    });
    DvrOpenCancel* token = dvrNewOpenCancel();
    EXPECT_EQ(dvrOpenCancellable("127.0.0.1", http.port(), "ADMIN", "1234", nullptr, 2000, token), -1);
    EXPECT_EQ(dvrGetLastError(-1), DVR_ERR_PROTOCOL);
    dvrFreeOpenCancel(token);
}

TEST(Login, PasswordNeverCrossesTheWire) {
    // A peer that records what the client sends after its hello.
    std::vector<uint8_t> got;
    std::mutex m;
    FakePeer peer([&](int c) {
        std::vector<uint8_t> hello;
        ubo::proto::ServerHello h;
        h.name = "spy";
        ubo::proto::encode(hello, h);
        ubo::proto::sendAll(c, hello.data(), hello.size());
        uint8_t buf[4096];
        while (ubo::proto::waitReadable(c, 1000) == 1) {
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            std::lock_guard lock(m);
            got.insert(got.end(), buf, buf + n);
        }
    });
    EXPECT_EQ(dvrOpen("127.0.0.1", peer.port(), "ADMIN", "3141", nullptr, 300), -1);
    std::lock_guard lock(m);
    ASSERT_FALSE(got.empty());
    const std::string wire(got.begin(), got.end());
    EXPECT_NE(wire.find("ADMIN"), std::string::npos);
    EXPECT_EQ(wire.find("3141"), std::string::npos);
}

TEST_F(RecorderTest, RecorderDescriptionFromConfiguration) {
    startRecorder({"--model", "13"}, "name = Shop\n"
                                     "account = BOSS 1234 1\n"
                                     "account = CLERK 2 2\n"
                                     "camera.2.title = Back door\n"
                                     "camera.3.covert = 1\n");
    dvrSocketStartUp();
    int h = dvrOpen("127.0.0.1", recorder.port(), "CLERK", "2", nullptr, 5000);
    ASSERT_GE(h, 0) << dvrGetLastError(-1);
    handles.push_back(h);
    int model = 0, group = 0;
    EXPECT_EQ(dvrGetDvrVersion(h, &model, 0), DVR_OK);
    EXPECT_EQ(model, 13);
    EXPECT_EQ(dvrGetAccountGroup(h, &group), DVR_OK);
    EXPECT_EQ(group, 2);
    _sDVR_CAMERA_INFO* info = nullptr;
    ASSERT_EQ(dvrGetCameraInfo(h, &info), DVR_OK);
    EXPECT_EQ(info->cameraCount, 4u);
    // What the client derives from the model code is what the recorder counts for itself.
    EXPECT_EQ(dvrCameraCountForModel(model), static_cast<int>(info->cameraCount));
    EXPECT_STREQ(info->cameras[0].title, "Camera 1");
    EXPECT_STREQ(info->cameras[1].title, "Back door");
    EXPECT_EQ(info->cameras[2].covert, 1);
    EXPECT_EQ(info->cameras[1].covert, 0);
    // The block's layout as callers read it: 12 bytes, then 14 a camera, covert byte last.
    const auto* raw = reinterpret_cast<const uint8_t*>(info);
    EXPECT_EQ(std::memcmp(raw + 12 + 14, "Back door", 9), 0);
    EXPECT_EQ(raw[12 + 2 * 14 + 13], 1);

    int32_t zone[2] = {};
    EXPECT_EQ(dvrGetTimezone(h, zone), DVR_OK);
    EXPECT_EQ(zone[0], 540);
    EXPECT_EQ(zone[1], 0);
    int64_t utc = 0;
    EXPECT_EQ(dvrGetCurrentTime(h, &utc), DVR_OK);
    _sDVR_DTIME now{};
    EXPECT_EQ(dvrGetCurrentDTime(h, &now), DVR_OK);
    EXPECT_EQ(now.zoneA, 540);
    // The wall clock is UTC plus nine hours (a few seconds apart at most between the two calls).
    EXPECT_NEAR(static_cast<double>(wallSeconds(now) - utc), 9 * 3600.0, 5.0);
}

TEST(Recorder, BadConfigurationExitsWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"--account", "ADMIN 1239 1"}, "password"}, {{"--account", "ADMIN 12 4"}, "group"},
        {{"--standard", "SECAM"}, "PAL or NTSC"},    {{"--resolution", "704x480"}, "not a PAL frame size"},
        {{"--frobnicate", "1"}, "unknown setting"},
    };
    for (const Case& c : cases) {
        ubo::recorder::RecorderProcess p;
        EXPECT_FALSE(p.start(c.args));
        EXPECT_NE(p.log().find(c.says), std::string::npos) << p.log();
    }
}
