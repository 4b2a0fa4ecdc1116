#pragma once
// One client connection: login, requests, and the live or search stream, all on the session's own
// thread. Other threads talk to it only through post(), which queues a command under `mutex_` and
// wakes the thread through an eventfd.

#include "ubo/protocol/Auth.h"
#include "ubo/protocol/Messages.h"
#include "ubo/recorder/PtzView.h"
#include "ubo/recorder/RecorderState.h"

#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace ubo::recorder {

struct SessionCommand {
    enum class Kind { Notify, Close } kind = Kind::Close;
    uint32_t code = 0;
    uint32_t detail = 0;
    bool closing = false;
};

class Session {
public:
    Session(RecorderState& state, int fd);
    ~Session(); // closes and joins
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void start();
    void post(const SessionCommand& c);
    bool finished() const { return finished_.load(); }

private:
    using Clock = std::chrono::steady_clock;

    struct Stream {
        bool active = false;
        bool search = false;
        uint32_t id = 0;
        int cams[16] = {};
        int camCount = 0;
        int next = 0; // round-robin position in cams
        Clock::duration interval{};
        Clock::time_point due{};
        bool infoSent[16] = {};
        int loopIndex[16] = {};
        uint32_t sequence[16] = {};
        int audioCamera = -1;
        Clock::time_point audioDue{};
        // search
        uint16_t mask = 0;
        int64_t from = 0, to = 0; // wall seconds, inclusive
        bool forward = true;
        int speed = 1;
        int64_t anchorPos = 0;
        Clock::time_point anchorAt{};
        // search backup: camera by camera, each second of its range, unpaced
        bool backup = false;
        int64_t backupFrom[16] = {}, backupTo[16] = {};
        uint16_t audioMask = 0;
        int64_t backupPos = 0; // the second being sent of cams[next]
        bool backupHadData = false;
        bool backupStarted = false;
        int breakAfter = -1; // seconds sent before the connection is dropped; -1 never
    };

    void run();
    bool login();
    bool handle(uint16_t type, std::span<const uint8_t> payload);
    bool pump();
    bool pumpBackup();
    bool sendFrame(int camera, int64_t wall);
    // Draws and encodes a moved PTZ camera's live picture into ptzFrame_; false when the loop's
    // frame goes instead (no head, at home and back at the loop's key frame, or no encoder).
    bool ptzPicture(int camera, int index, bool& key);
    bool controlPtz(const proto::ControlPtz& r);
    bool sendAudio();
    bool sendBackupAudio(int camera, int64_t wall);
    bool flush();
    void startStream(bool search, uint16_t mask, int audioCamera);
    bool endStream(uint32_t reason);
    bool drainCommands();
    // The setup messages (SessionSetup.cpp); false ends the connection.
    bool handleSetup(uint16_t type, std::span<const uint8_t> payload);
    int readSome(); // 1 data, 0 closed, -1 error

    RecorderState& st_;
    int fd_;
    int wake_ = -1;
    std::thread thread_;
    std::atomic<bool> finished_{false};
    std::mutex mutex_;
    std::deque<SessionCommand> commands_; // guarded by mutex_
    // Session thread only:
    proto::MessageReader reader_;
    std::vector<uint8_t> out_;
    std::vector<uint8_t> damaged_;
    std::vector<uint8_t> audio_;
    bool loggedIn_ = false;
    std::string user_;
    int group_ = 0;
    proto::Nonce serverNonce_{}, clientNonce_{}; // the login's, which a setup write's proof is bound to
    const uint64_t id_;                          // who holds the setup lock
    Stream stream_;
    // A PTZ camera's picture once its head has left home, per camera of the live stream.
    struct PtzStream {
        bool live = false;
        bool failed = false; // the encoder could not be opened: the loop goes on
        LiveEncoder encoder;
        PtzRenderer renderer;
    };
    std::array<std::unique_ptr<PtzStream>, proto::kMaxCameras> ptzStreams_;
    std::vector<uint8_t> ptzFrame_;
};

} // namespace ubo::recorder
