#pragma once
// Shared pieces of the SDK's end-to-end tests: a recorder per test and a notification recorder.

#include "qvXTime.h"
#include "qvdvrsdk.h"
#include "ubo/protocol/Auth.h"
#include "ubo/protocol/Messages.h"
#include "ubo/protocol/Socket.h"
#include "ubo/recorder/RecorderProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace sdktest {

// Collects WM_DVR_NOTIFY posts from the SDK's thread.
class Notifications {
public:
    struct Post {
        unsigned message, kind;
        long lParam;
    };
    DvrNotifyTarget target() { return DvrNotifyTarget{&Notifications::post, this}; }

    // Waits (hang guard only) for a post of this kind; true when one came.
    bool waitFor(unsigned kind, std::chrono::seconds guard = std::chrono::seconds(20), size_t count = 1) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, guard, [&] {
            size_t n = 0;
            for (const Post& p : posts_)
                if (p.kind == kind)
                    ++n;
            return n >= count;
        });
    }
    std::vector<Post> posts() {
        std::lock_guard lock(mutex_);
        return posts_;
    }

private:
    static void post(void* context, unsigned message, unsigned wParam, long lParam) {
        auto* self = static_cast<Notifications*>(context);
        {
            std::lock_guard lock(self->mutex_);
            self->posts_.push_back({message, wParam, lParam});
        }
        self->cv_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Post> posts_;
};

// Zone +09:00 keeps the recorder's wall clock apart from UTC, so zone mistakes show.
inline const std::vector<std::string> kZoneArgs = {"--timezone", "540 0"};

class RecorderTest : public ::testing::Test {
protected:
    void startRecorder(std::vector<std::string> args = {}, const std::string& config = {}) {
        args.insert(args.end(), kZoneArgs.begin(), kZoneArgs.end());
        ASSERT_TRUE(recorder.start(args, config)) << recorder.log();
    }
    int login(const char* user = "ADMIN", const char* password = "1234") {
        dvrSocketStartUp();
        auto t = notes.target();
        int h = dvrOpen("127.0.0.1", recorder.port(), user, password, &t, 5000);
        EXPECT_GE(h, 0) << "login failed with " << dvrGetLastError(-1);
        return h;
    }
    void TearDown() override {
        for (int h : handles)
            dvrClose(h);
    }
    int open() {
        int h = login();
        if (h >= 0)
            handles.push_back(h);
        return h;
    }

    ubo::recorder::RecorderProcess recorder;
    Notifications notes;
    std::vector<int> handles;
};

// Takes one frame; DVR_OK or the failing code.
inline int nextFrame(int h, _sDVR_FRAME_HEADER& hdr, std::vector<uint8_t>& buf, int timeoutMs = 5000) {
    int rc = dvrPeekFrame(h, &hdr, timeoutMs);
    if (rc != DVR_OK)
        return rc;
    buf.resize(DVR_MAX_VIDEO_BYTES);
    return dvrGetFrame(h, buf.data(), &hdr, DVR_FORMAT_YUV420, 1, timeoutMs);
}

inline int64_t wallSeconds(const _sDVR_DTIME& t) {
    struct tm tm;
    int64_t utc = qvXTime::toTime(&t, &tm);
    return utc + (static_cast<int64_t>(t.zoneA) + t.zoneB) * 60;
}

struct Day {
    int year, month, day;
};

// A day relative to the recorder's today.
inline Day recorderDay(int h, int daysBack) {
    int64_t utc = 0;
    int32_t zone[2] = {};
    EXPECT_EQ(dvrGetCurrentTime(h, &utc), DVR_OK);
    EXPECT_EQ(dvrGetTimezone(h, zone), DVR_OK);
    qvXTime t;
    t.setTimezone(zone[0], zone[1]);
    t.setTime(utc - daysBack * 86400LL);
    return {t.getYear(), t.getMonth(), t.getDay()};
}

inline _sDVR_DTIME at(const Day& d, int hour, int minute, int second) {
    return qvXTime::makeDTime(d.year, d.month, d.day, hour, minute, second, 540, 0);
}

// Every log entry of a day of the given kinds, read in calls of 100 as the client does.
inline std::vector<_sDVR_LOG_ENTRY> readDay(int h, const Day& d, unsigned kinds, int* calls = nullptr) {
    std::vector<_sDVR_LOG_ENTRY> all;
    _sDVR_DTIME from = at(d, 0, 0, 0);
    const _sDVR_DTIME to = at(d, 23, 59, 59);
    for (int n = 0; n < 1000; ++n) {
        _sDVR_LOG_BUFFER* buf = nullptr;
        EXPECT_EQ(dvrGetLog(h, &from, &to, kinds, 1, &buf, 100), DVR_OK);
        if (!buf)
            break;
        if (calls)
            ++*calls;
        const int count = buf->count;
        all.insert(all.end(), buf->entries, buf->entries + count);
        if (count == 100)
            from = buf->entries[99].time;
        EXPECT_EQ(dvrFreeMemory(buf), DVR_OK);
        if (count != 100)
            break;
    }
    return all;
}

// Recorded quarter hours per camera, from the day's kind-16 entries (as the day map reads them).
inline std::vector<std::set<int>> dayMap(int h, const Day& d) {
    std::vector<std::set<int>> map(16);
    for (const auto& e : readDay(h, d, 16)) {
        const int slot = e.time.hour * 4 + e.time.minute / 15;
        map[e.camera & 15].insert(slot);
    }
    return map;
}

// Talking to a recorder without the SDK.

// Reads one message; false on timeout, close or framing error.
inline bool readMessage(int fd, ubo::proto::MessageReader& r, uint16_t& type, std::vector<uint8_t>& payload,
                        int timeoutMs = 5000) {
    for (;;) {
        std::span<const uint8_t> p;
        auto s = r.next(type, p);
        if (s == ubo::proto::MessageReader::Status::Message) {
            payload.assign(p.begin(), p.end());
            return true;
        }
        if (s != ubo::proto::MessageReader::Status::NeedMore || ubo::proto::waitReadable(fd, timeoutMs) != 1)
            return false;
        auto w = r.writable();
        ssize_t n = ::recv(fd, w.data(), w.size(), 0);
        if (n <= 0)
            return false;
        r.commit(static_cast<size_t>(n));
    }
}

inline void sendBytes(int fd, const std::vector<uint8_t>& b) {
    ubo::proto::sendAll(fd, b.data(), b.size());
}

// Logs in as ADMIN / 1234 over a connection of its own; the socket, or -1.
inline int rawLogin(int port, ubo::proto::MessageReader& r) {
    namespace proto = ubo::proto;
    proto::ConnectError ce;
    const int fd = proto::connectTcp("127.0.0.1", port, 5000, ce);
    if (fd < 0)
        return -1;
    uint16_t type;
    std::vector<uint8_t> payload, out;
    proto::ServerHello hello;
    proto::LoginRequest login;
    login.user = "ADMIN";
    proto::LoginReply reply;
    if (readMessage(fd, r, type, payload) && proto::decode(payload, hello) &&
        proto::makeNonce(login.clientNonce)) {
        login.proof = proto::loginProof("1234", hello.nonce, login.clientNonce, "ADMIN");
        proto::encode(out, login);
        sendBytes(fd, out);
        if (readMessage(fd, r, type, payload) && proto::decode(payload, reply) && reply.result == 0)
            return fd;
    }
    ::close(fd);
    return -1;
}

} // namespace sdktest
