#pragma once
// One logged-in connection to a recorder: the object behind an SDK handle.
//
// Threads: the receiver thread (started by login) reads every message, completes requests,
// decodes frames into the frame queue and posts notifications; the caller's threads send
// requests and wait for their replies. Fields and their guards:
//   fd_            set before the receiver starts; shut down (not closed) by close(), closed by
//                  the destructor
//   writeMutex_    serialises sends
//   mutex_         guards pending_, notifies_, cameraInfo_ writes, lost_/closing_ transitions
//   frames_        has its own lock
//   backupMutex_   guards the backup writers (live_, search_, their running and failure-told
//                  flags) and streamInfo_; the receiver writes frames under it, callers start and
//                  stop under it, and no notification is posted while it is held
//   receiver-only: reader_, decoders_, acceptStream_ writes, stall timing
#include "AviWriter.h"
#include "FrameQueue.h"
#include "VideoDecoder.h"
#include "qvdvrsdk.h"
#include "ubo/protocol/Messages.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qvdvr {

class DvrConnection : public std::enable_shared_from_this<DvrConnection> {
public:
    DvrConnection(int handle, const DvrNotifyTarget* target);
    ~DvrConnection();

    // Connects and logs in; DVR_OK or the login's error code. Starts the receiver on success.
    // Gives up with DVR_ERR_CLOSED as soon as wakeFd (-1 for none) turns readable.
    int open(const char* address, int port, const char* user, const char* password, int timeoutMs,
             int wakeFd = -1);
    // Stops the receiver (joining it unless called on it) and fails every waiter.
    void close();

    int handle() const { return handle_; }
    int model() const { return model_; }
    int group() const { return group_; }

    int getClock(ubo::proto::ClockReply& out);
    int getCameraInfo(_sDVR_CAMERA_INFO** out);
    // The recorder's camera info into the caller's own block, which no other call rewrites.
    int copyCameraInfo(_sDVR_CAMERA_INFO& out);
    int playLive(unsigned mask, uint16_t audioCamera);
    int playSearch(const _sDVR_DTIME& from, const _sDVR_DTIME& to, unsigned mask, int direction, int speed);
    int stopStream();
    int getLog(const _sDVR_DTIME& from, const _sDVR_DTIME& to, unsigned kindMask, int maxEntries,
               _sDVR_LOG_BUFFER** out);
    int getNotify(_sDVR_NOTIFY* out);
    int startLiveBackup(const _sDVR_LIVE_BACKUP_ENTRY* entries);
    int stopLiveBackup();
    int startSearchBackup(const _sDVR_SEARCH_BACKUP_ENTRY* entries);
    int stopSearchBackup();
    // Why the last failed backup failed (DVR_BACKUP_ERR_*).
    int backupError() const { return lastBackupError_.load(); }
    int controlPtz(uint16_t camera, int command, uint8_t value, int value2);
    // Setup records (DvrSetup.cpp): kind is the record's family, size its bytes.
    int getSetup(uint8_t kind, uint8_t* record, size_t size);
    int setSetup(uint8_t kind, const uint8_t* record, size_t size, const char* password);
    int releaseSetup();
    int sendAudio(std::span<const uint8_t> samples, int level);
    FrameQueue& frames() { return frames_; }
    void stats(DvrStats& out);

    std::atomic<int> lastError{0};

private:
    struct Pending {
        uint16_t type = 0;
        bool startsStream = false;
        bool startsBackup = false;
        bool done = false;
        uint32_t result = 0;
        std::vector<uint8_t> body;
    };

    int request(ubo::proto::MsgType type, bool startsStream,
                const std::function<void(std::vector<uint8_t>&, uint32_t)>& encode,
                std::vector<uint8_t>& body, int timeoutMs = 10000, bool startsBackup = false);
    bool send(const std::vector<uint8_t>& msg);
    void receiverLoop();
    bool dispatch(uint16_t type, std::span<const uint8_t> payload);
    void onVideo(const ubo::proto::VideoFrame& f);
    void onAudio(const ubo::proto::AudioFrame& f);
    void lost();
    void notify(unsigned kind, long lParam);
    void queueEvent(int32_t code, int32_t detail);
    void streamError();
    void beginStream();

    struct BackupCamera {
        std::unique_ptr<AviWriter> writer;
        bool audio = false;
        std::chrono::steady_clock::time_point t0{}; // live: arrival of the file's first frame
        int64_t baseWall = 0;                       // search: recorded second of the first frame
        int64_t lastWall = -1;
        int inSecond = 0;
    };
    struct CameraStreamInfo {
        uint32_t stream = 0;
        ubo::proto::Codec codec = ubo::proto::Codec::Mpeg4;
        int width = 0, height = 0;
        std::vector<uint8_t> extradata;
    };
    // Both write into the camera's file; the file's failure (DVR_BACKUP_ERR_*) when this frame
    // was the one it failed at, else DVR_BACKUP_ERR_NONE.
    int backupVideo(BackupCamera& b, const ubo::proto::VideoFrame& f, bool search);
    int backupAudio(BackupCamera& b, const ubo::proto::AudioFrame& a, bool search);
    // Whether a failure now (DVR_BACKUP_ERR_NONE for none) is the run's first, which is told once;
    // the first one becomes the handle's last backup error.
    bool firstFailureOfRun(bool search, int error);
    // Both close their files; the caller holds backupMutex_.
    void finishLiveLocked();
    void finishSearchLocked();
    int frameRate() const { return standard_ == 1 ? 25 : 30; }

    const int handle_;
    DvrNotifyTarget target_{};
    int fd_ = -1;
    int model_ = 0;
    int group_ = 0;
    int cameras_ = 0;
    int standard_ = 0;
    // The login's nonces and user, which a setup write's proof is bound to; set by open().
    std::array<uint8_t, ubo::proto::kNonceSize> serverNonce_{}, clientNonce_{};
    std::string user_;
    std::thread receiver_;
    std::atomic<bool> closing_{false};
    std::atomic<bool> lost_{false};
    std::atomic<uint32_t> nextRequest_{1};

    std::mutex writeMutex_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::map<uint32_t, Pending> pending_;
    std::deque<_sDVR_NOTIFY> notifies_;
    bool closeNotified_ = false;
    _sDVR_CAMERA_INFO cameraInfo_{};

    std::mutex backupMutex_;
    BackupCamera live_[ubo::proto::kMaxCameras];
    bool liveRunning_ = false;
    bool liveFailureTold_ = false;
    BackupCamera search_[ubo::proto::kMaxCameras];
    bool searchRunning_ = false;
    bool searchFailureTold_ = false;
    std::atomic<uint32_t> searchStream_{0}; // the running search backup's stream; 0 none
    // Why the last failed backup failed; written by the receiver before the failure is posted,
    // read by any caller.
    std::atomic<int> lastBackupError_{DVR_BACKUP_ERR_NONE};
    CameraStreamInfo streamInfo_[ubo::proto::kMaxCameras];

    FrameQueue frames_;
    std::atomic<uint32_t> acceptStream_{0}; // frames of this stream id are taken; 0 none
    std::atomic<uint64_t> decodeErrors_{0};

    // Receiver thread only.
    ubo::proto::MessageReader reader_;
    VideoDecoder decoders_[ubo::proto::kMaxCameras];
    bool decoderReady_[ubo::proto::kMaxCameras] = {};
    uint32_t decoderStream_[ubo::proto::kMaxCameras] = {};
    std::atomic<int64_t> lastFrameNs_{0};  // steady clock; written by receiver and by stream starts
    std::atomic<int64_t> lastBackupNs_{0}; // steady clock, of the search backup's stream; receiver
    std::chrono::steady_clock::time_point lastStreamError_{};
};

} // namespace qvdvr
