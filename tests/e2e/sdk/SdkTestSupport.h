#pragma once
// Shared pieces of the SDK's end-to-end tests: a recorder per test and a notification recorder.

#include "qvXTime.h"
#include "qvdvrsdk.h"
#include "ubo/recorder/RecorderProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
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
    bool waitFor(unsigned kind, std::chrono::seconds guard = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, guard, [&] {
            for (const Post& p : posts_)
                if (p.kind == kind)
                    return true;
            return false;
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

} // namespace sdktest
