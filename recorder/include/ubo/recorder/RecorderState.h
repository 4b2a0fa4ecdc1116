#pragma once
// What every session of one recorder shares.
//
// Writers: the recorder's start-up fills config, loops and history before any session runs; they
// are read-only afterwards. The zone pair, camera titles, covert flags and accounts change through
// the control channel and saved setups and are guarded by `mutex`, as is `loggedIn` (sessions).
// The setup record and its lock guard themselves (SetupStore). The test switches are atomics set
// by the control channel and read by the session threads.

#include "ubo/protocol/Messages.h"
#include "ubo/recorder/History.h"
#include "ubo/recorder/PtzHead.h"
#include "ubo/recorder/PtzView.h"
#include "ubo/recorder/RecorderConfig.h"
#include "ubo/recorder/SetupStore.h"
#include "ubo/recorder/SyntheticVideo.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace ubo::recorder {

struct RecorderState {
    RecorderConfig cfg;
    std::vector<EncodedLoop> loops; // per camera
    std::unique_ptr<History> history;
    // Per camera: its PTZ head and the scene around its picture, or null / empty without a PTZ line.
    // The heads guard themselves; the scenes are read-only.
    std::vector<std::unique_ptr<PtzHead>> ptz;
    std::vector<PtzScene> ptzScenes;
    SetupStore setup;
    // Tells every client an event (a code without detail); set by the recorder before sessions run.
    std::function<void(uint32_t code)> notifyAll;

    mutable std::mutex mutex;
    int zoneA = 0; // guarded by mutex
    int zoneB = 0;
    int loggedIn = 0;

    std::atomic<bool> stall{false};         // sessions send no frames
    std::atomic<int> logAnswers{-1};        // log requests still answered (-1: all); the rest get none
    std::atomic<int> logDelayMs{0};         // each log answer waits this long (a slow recorder's disk)
    std::atomic<int> corruptFrames{0};      // this many next video frames go out damaged
    std::atomic<uint32_t> refuseCode{0};    // non-zero: stream requests are refused with it
    std::atomic<bool> backupSession{false}; // logins are refused with DVR_ERR_BACKUP_SESSION
    std::atomic<bool> backupFail{false};    // the next search backup ends as failed
    std::atomic<bool> backupBreak{false};   // the next search backup loses its connection midway
    std::atomic<uint32_t> nextStreamId{1};

    // Sound the clients spoke to the site (sessions append, the control channel reads), guarded
    // by audioInMutex. The first kAudioInKept bytes are kept; the count goes on past them.
    static constexpr size_t kAudioInKept = 8000 * 600;
    mutable std::mutex audioInMutex;
    std::vector<uint8_t> audioIn;
    uint64_t audioInBytes = 0;
    void receiveAudio(std::span<const uint8_t> samples);

    // The saved setup's audio settings (AudioFacts) as the sessions apply them: written at start-up
    // and by every saved setup, read by the session threads for each sound they send or take and
    // by the control channel; each on its own.
    std::atomic<bool> audioLive{true};
    std::atomic<int> audioMonitor{0};
    std::atomic<bool> audioSend{true};
    std::atomic<bool> audioReceive{true};
    void applyAudio(const AudioFacts& audio);

    // Whether a log request is answered, counting it against logAnswers. Any session thread.
    bool takeLogAnswer();

    // A report of what a client did ("ubo-recorder: " and the text on stderr), unless the
    // configuration asks for quiet. Any thread.
    void warn(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    int64_t utcNow() const;
    int64_t wallNow() const; // utcNow plus the zone offset
    void zone(int& a, int& b) const;
    proto::CameraInfoReply cameraInfo() const;
    proto::WireTime wireTime(int64_t wall) const;
    // Wall seconds of a time sent by a client, read under the zone pair it carries.
    int64_t wallOf(const proto::WireTime& t) const;
};

} // namespace ubo::recorder
