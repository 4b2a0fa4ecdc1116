/*
 * Runs one client connection to a recorder: it logs in, turns API calls into request messages and
 * sorts what comes back into replies, live frames, backup files and notifications. open() does the
 * handshake on the caller's thread and then starts the receiver thread, which reads the later
 * messages and hands them to dispatch(). Callers block in request() until dispatch() marks their
 * entry in pending_ done. The stream ids in acceptStream_ and searchStream_ decide where a frame
 * goes. mutex_ guards the requests and events, backupMutex_ the writers, and writeMutex_ the
 * sending side of the socket.
 */
#include "DvrConnection.h"

#include "LiveBuffers.h"

#include "ubo/protocol/Auth.h"
#include "ubo/protocol/CivilTime.h"
#include "ubo/protocol/Socket.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace qvdvr {

using ubo::proto::MsgType;
namespace proto = ubo::proto;

namespace {

constexpr auto kStallAfter = std::chrono::seconds(3);
// Bounds the event queue for an application that does not collect: the 65th event pushes out the
// first.
constexpr size_t kMaxPendingNotifies = 64;
constexpr uint32_t kLogBufferMagic = 0x474F4C44; // "DLOG"

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

proto::WireTime toWire(const _sDVR_DTIME& t) {
    proto::WireTime w;
    w.year = t.year;
    w.month = t.month;
    w.day = t.day;
    w.hour = t.hour;
    w.minute = t.minute;
    w.second = t.second;
    w.zoneA = t.zoneA;
    w.zoneB = t.zoneB;
    return w;
}

_sDVR_DTIME fromWire(const proto::WireTime& w) {
    _sDVR_DTIME t{};
    t.year = w.year;
    t.month = w.month;
    t.day = w.day;
    t.hour = w.hour;
    t.minute = w.minute;
    t.second = w.second;
    t.zoneA = w.zoneA;
    t.zoneB = w.zoneB;
    return t;
}

// Seconds count of the recorder's own clock reading; the zone fields are not taken into account,
// so two values compare only as readings of the same clock.
int64_t wallOf(const proto::WireTime& t) {
    return proto::civilToSeconds(proto::CivilTime{t.year, t.month, t.day, t.hour, t.minute, t.second});
}

int backupErrorOf(AviWriter::Failure failure) {
    switch (failure) {
    case AviWriter::Failure::None:
        return DVR_BACKUP_ERR_NONE;
    case AviWriter::Failure::DiskFull:
        return DVR_BACKUP_ERR_DISK_FULL;
    case AviWriter::Failure::FolderGone:
        return DVR_BACKUP_ERR_FOLDER_GONE;
    case AviWriter::Failure::Write:
        return DVR_BACKUP_ERR_WRITE;
    }
    return DVR_BACKUP_ERR_WRITE;
}

} // namespace

DvrConnection::DvrConnection(int handle, const DvrNotifyTarget* target) : handle_(handle) {
    if (target)
        target_ = *target;
}

// The receiver thread holds a shared_ptr to this object, so the last reference may be dropped by
// that thread itself, and the destructor then runs on it.
DvrConnection::~DvrConnection() {
    {
        std::lock_guard lock(backupMutex_);
        finishLiveLocked();
        finishSearchLocked();
    }
    if (receiver_.joinable()) {
        // A thread cannot join itself, and destroying a std::thread that is still joinable would
        // end the process, so it is detached.
        if (receiver_.get_id() == std::this_thread::get_id()) {
            receiver_.detach();
        } else {
            closing_ = true;
            ::shutdown(fd_, SHUT_RDWR);
            receiver_.join();
        }
    }
    // Closed last, after the receiver is out of the way, so its number cannot be reused by another
    // socket while that thread still reads from it.
    proto::closeSocket(fd_);
}

// The lock covers the whole message, because callers and the receiver thread, which answers
// unknown messages, both send and their bytes must not mix.
bool DvrConnection::send(const std::vector<uint8_t>& msg) {
    std::lock_guard lock(writeMutex_);
    return proto::sendAll(fd_, msg.data(), msg.size());
}

// Must be called on an object already owned by a shared_ptr, since shared_from_this() throws
// otherwise. When it fails after connecting, no receiver has been started and the socket is left
// for the destructor to close.
int DvrConnection::open(const char* address, int port, const char* user, const char* password, int timeoutMs,
                        int wakeFd) {
    proto::ConnectError ce;
    fd_ = proto::connectTcp(address, port, timeoutMs, ce, wakeFd);
    if (fd_ < 0)
        return ce == proto::ConnectError::Cancelled ? DVR_ERR_CLOSED : DVR_ERR_CONNECT;
    // One deadline for both handshake messages together: if the hello takes 3 s of a 5 s limit,
    // the login reply has 2 s left. The time spent connecting is not counted in it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Reads the next message of the handshake into type/payload.
    auto readMessage = [&](uint16_t& type, std::span<const uint8_t>& payload) -> int {
        for (;;) {
            auto s = reader_.next(type, payload);
            if (s == proto::MessageReader::Status::Message)
                return DVR_OK;
            if (s != proto::MessageReader::Status::NeedMore)
                return DVR_ERR_PROTOCOL;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
            const int ready = left <= 0 ? 0 : proto::waitReadable(fd_, static_cast<int>(left), wakeFd);
            if (ready == proto::kWoken)
                return DVR_ERR_CLOSED;
            if (ready != 1)
                return DVR_ERR_TRANSFER;
            auto w = reader_.writable();
            ssize_t n = ::recv(fd_, w.data(), w.size(), 0);
            if (n <= 0)
                return DVR_ERR_TRANSFER;
            reader_.commit(static_cast<size_t>(n));
        }
    };
    uint16_t type;
    std::span<const uint8_t> payload;
    int rc = readMessage(type, payload);
    if (rc != DVR_OK)
        return rc;
    proto::ServerHello hello;
    if (type != static_cast<uint16_t>(MsgType::ServerHello) || !proto::decode(payload, hello))
        return DVR_ERR_PROTOCOL;
    proto::LoginRequest req;
    req.user = user;
    if (req.user.size() > proto::kMaxUserLen || !proto::makeNonce(req.clientNonce))
        return req.user.size() > proto::kMaxUserLen ? DVR_ERR_USER : DVR_ERR_TRANSFER;
    req.proof = proto::loginProof(password, hello.nonce, req.clientNonce, req.user);
    serverNonce_ = hello.nonce;
    clientNonce_ = req.clientNonce;
    user_ = req.user;
    std::vector<uint8_t> msg;
    proto::encode(msg, req);
    if (!send(msg))
        return DVR_ERR_TRANSFER;
    rc = readMessage(type, payload);
    if (rc != DVR_OK)
        return rc;
    proto::LoginReply reply;
    if (type != static_cast<uint16_t>(MsgType::LoginReply) || !proto::decode(payload, reply))
        return DVR_ERR_PROTOCOL;
    // A refusal code is passed on only inside the known range; another number becomes a transfer
    // error, so that the caller does not take it for an unrelated result.
    if (reply.result != 0)
        return reply.result >= DVR_ERR_NO_DATA && reply.result <= DVR_ERR_LOCKED
                   ? static_cast<int>(reply.result)
                   : DVR_ERR_TRANSFER;
    model_ = static_cast<int>(reply.model);
    group_ = static_cast<int>(reply.group);
    cameras_ = reply.cameras;
    standard_ = reply.standard;
    // Started last, when the login fields are set, as the thread works on this object without
    // waiting for open() to return. The captured shared_ptr keeps the object alive until the loop
    // ends.
    receiver_ = std::thread([self = shared_from_this()] { self->receiverLoop(); });
    return DVR_OK;
}

// Sets closing_ before the shutdown, so that the receiver, woken by it, leaves its loop without
// taking this for a lost connection. The socket itself is closed by the destructor.
void DvrConnection::close() {
    closing_ = true;
    if (fd_ >= 0)
        ::shutdown(fd_, SHUT_RDWR);
    frames_.close();
    { std::lock_guard lock(mutex_); }
    // The empty locked section before this waits out a request() that has tested closing_ but is
    // not yet asleep; without it that caller could miss the wake-up and sit out its full timeout.
    cv_.notify_all();
    {
        std::lock_guard lock(backupMutex_);
        finishLiveLocked();
        finishSearchLocked();
    }
    if (receiver_.joinable()) {
        if (receiver_.get_id() == std::this_thread::get_id())
            receiver_.detach(); // closed from inside a notification: the thread ends on its own
        else
            receiver_.join();
    }
}

// Calls the application on the receiver thread. The handler may call close(), which takes mutex_
// and backupMutex_, so the callers here hold neither of them.
void DvrConnection::notify(unsigned kind, long lParam) {
    if (closing_.load() || !target_.post)
        return;
    target_.post(target_.context, WM_DVR_NOTIFY, kind, lParam);
}

// Called before the matching notify(), so a handler that asks getNotify() at once finds the event.
// A full queue loses its oldest entry, not the new one.
void DvrConnection::queueEvent(int32_t code, int32_t detail) {
    std::lock_guard lock(mutex_);
    if (notifies_.size() >= kMaxPendingNotifies)
        notifies_.pop_front();
    notifies_.push_back(_sDVR_NOTIFY{code, detail});
}

// Passes on at most one report a second, however many frames fail. It runs on the receiver thread
// alone, so the time needs no lock.
void DvrConnection::streamError() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastStreamError_ < std::chrono::seconds(1))
        return;
    lastStreamError_ = now;
    notify(DVR_NOTIFY_STREAM_ERROR, handle_);
}

// Runs on the receiver thread when the loop ends without close(). Waiting callers are released
// first, then the files are finished, and the application is told last.
void DvrConnection::lost() {
    bool tell;
    {
        std::lock_guard lock(mutex_);
        lost_ = true;
        // The recorder may have announced the closing itself; dispatch() then set closeNotified_
        // and no second closing event is queued.
        tell = !closeNotified_;
        closeNotified_ = true;
    }
    cv_.notify_all();
    frames_.close();
    // What was written stays playable: each file gets its index before anyone hears of the loss.
    bool searchBroken;
    {
        std::lock_guard lock(backupMutex_);
        // Read before finishSearchLocked() clears it. A broken live backup has no notification of
        // its own here; it shows in lastBackupError_.
        searchBroken = searchRunning_;
        if (searchRunning_ || liveRunning_)
            lastBackupError_ = DVR_BACKUP_ERR_CONNECTION;
        finishLiveLocked();
        finishSearchLocked();
    }
    if (searchBroken)
        notify(DVR_NOTIFY_BACKUP_NETWORK_ERROR, handle_);
    if (tell) {
        queueEvent(DVR_EVENT_CLOSED, DVR_CLOSE_LOST);
        notify(DVR_NOTIFY_EVENT, handle_);
    }
}

void DvrConnection::receiverLoop() {
    bool protocolError = false;
    while (!closing_.load()) {
        // The 250 ms limit brings the loop round even on a silent connection, so closing_ and the
        // two stall checks below are still looked at.
        const int r = proto::waitReadable(fd_, 250);
        if (r < 0)
            break;
        if (r > 0) {
            auto w = reader_.writable();
            ssize_t n = ::recv(fd_, w.data(), w.size(), 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            reader_.commit(static_cast<size_t>(n));
            uint16_t type;
            std::span<const uint8_t> payload;
            proto::MessageReader::Status s;
            // One recv() can bring several messages or part of one; whole messages are handled
            // until the reader needs more bytes. Any other status ends the connection as a
            // protocol error.
            while ((s = reader_.next(type, payload)) == proto::MessageReader::Status::Message) {
                if (!dispatch(type, payload)) {
                    protocolError = true;
                    break;
                }
            }
            if (protocolError || s != proto::MessageReader::Status::NeedMore) {
                protocolError = true;
                break;
            }
        }
        // A stream that should deliver and has not for a while is reported, once per period; so
        // is a search backup, which would otherwise wait for the rest of its range for ever.
        const int64_t stalledBefore = nowNs() - kStallAfter.count() * 1000000000LL;
        // With the last picture at 10.0 s and now 13.2 s, the limit is 10.2 s and the stall is
        // reported; the stamp is then set to 13.2 s, so the next report comes after 16.2 s at the
        // earliest.
        if (acceptStream_.load() != 0 && !closing_.load() && lastFrameNs_.load() < stalledBefore) {
            lastFrameNs_ = nowNs();
            notify(DVR_NOTIFY_STREAM_ERROR, handle_);
        }
        if (searchStream_.load() != 0 && !closing_.load() && lastBackupNs_.load() < stalledBefore) {
            lastBackupNs_ = nowNs();
            notify(DVR_NOTIFY_STREAM_ERROR, handle_);
        }
    }
    if (protocolError)
        ::shutdown(fd_, SHUT_RDWR); // a peer that breaks the protocol is not talked to again
    if (!closing_.load())
        lost();
}

// Handles one message on the receiver thread. False means the recorder broke the protocol and ends
// the connection; a message that is merely late or for an old stream returns true and is dropped.
bool DvrConnection::dispatch(uint16_t type, std::span<const uint8_t> payload) {
    switch (static_cast<MsgType>(type)) {
    case MsgType::Reply: {
        proto::Reply r;
        if (!proto::decode(payload, r))
            return false;
        std::lock_guard lock(mutex_);
        auto it = pending_.find(r.requestId);
        if (it == pending_.end())
            return true; // its caller gave up waiting
        Pending& p = it->second;
        p.result = r.result;
        p.body.assign(r.body.begin(), r.body.end());
        if (p.startsBackup && r.result == 0) {
            proto::StreamReply sr;
            if (!proto::decode(r.body, sr))
                return false;
            // Taken here, before any frame of the backup is read.
            lastBackupNs_ = nowNs();
            searchStream_ = sr.streamId;
        }
        if (p.startsStream && r.result == 0) {
            proto::StreamReply sr;
            if (!proto::decode(r.body, sr))
                return false;
            // Taken here, before any frame of the new stream is read.
            lastFrameNs_ = nowNs();
            acceptStream_ = sr.streamId;
            frames_.accept(sr.streamId);
        }
        p.done = true;
        cv_.notify_all();
        return true;
    }
    case MsgType::Refused: {
        proto::Refused r;
        if (!proto::decode(payload, r))
            return false;
        std::lock_guard lock(mutex_);
        // A refusal is matched by message type, not by request id, so the first unfinished request
        // of that type takes it.
        for (auto& [id, p] : pending_)
            if (!p.done && p.type == r.type) {
                p.done = true;
                p.result = DVR_ERR_NOT_SUPPORTED;
                break;
            }
        cv_.notify_all();
        return true;
    }
    case MsgType::StreamInfo: {
        proto::StreamInfo si;
        if (!proto::decode(payload, si))
            return false;
        // In searchStream_ 0 stands for no backup running, so a message with id 0 must not match
        // it.
        if (si.streamId != 0 && si.streamId == searchStream_.load()) {
            std::lock_guard lock(backupMutex_);
            if (search_[si.camera].writer)
                search_[si.camera].writer->setVideo(si.codec, si.width, si.height, si.extradata);
            return true;
        }
        if (si.streamId != acceptStream_.load())
            return true;
        {
            std::lock_guard lock(backupMutex_);
            // Kept although the writer may not exist yet: startLiveBackup() reads it from the
            // caller's thread when a backup begins in the middle of a stream, without waiting for
            // another StreamInfo.
            CameraStreamInfo& ci = streamInfo_[si.camera];
            ci.stream = si.streamId;
            ci.codec = si.codec;
            ci.width = si.width;
            ci.height = si.height;
            ci.extradata.assign(si.extradata.begin(), si.extradata.end());
            if (liveRunning_ && live_[si.camera].writer)
                live_[si.camera].writer->setVideo(si.codec, si.width, si.height, si.extradata);
        }
        decoderReady_[si.camera] = decoders_[si.camera].configure(si.codec, si.extradata);
        decoderStream_[si.camera] = si.streamId;
        if (!decoderReady_[si.camera]) {
            ++decodeErrors_;
            streamError();
        }
        return true;
    }
    case MsgType::VideoFrame: {
        proto::VideoFrame f;
        if (!proto::decode(payload, f))
            return false;
        if (f.streamId != 0 && f.streamId == searchStream_.load()) {
            lastBackupNs_ = nowNs();
            bool failed;
            {
                std::lock_guard lock(backupMutex_);
                failed = firstFailureOfRun(true, backupVideo(search_[f.camera], f, true));
            }
            if (failed)
                notify(DVR_NOTIFY_BACKUP_FAILED, handle_);
            return true;
        }
        if (f.streamId == acceptStream_.load()) {
            bool failed = false;
            {
                // The file gets the compressed frame before the decoder sees it, so a picture that
                // fails to decode can still be recorded.
                std::lock_guard lock(backupMutex_);
                if (liveRunning_)
                    failed = firstFailureOfRun(false, backupVideo(live_[f.camera], f, false));
            }
            if (failed)
                notify(DVR_NOTIFY_BACKUP_FAILED, handle_);
        }
        // acceptStream_ is read again because the handler or another thread may have switched
        // streams meanwhile. The decoder must also have been configured for this very stream, or
        // it would get data that does not match its settings.
        if (f.streamId == acceptStream_.load() && decoderReady_[f.camera] &&
            decoderStream_[f.camera] == f.streamId)
            onVideo(f);
        return true;
    }
    case MsgType::AudioFrame: {
        proto::AudioFrame a;
        if (!proto::decode(payload, a))
            return false;
        if (a.streamId != 0 && a.streamId == searchStream_.load()) {
            bool failed;
            {
                std::lock_guard lock(backupMutex_);
                failed = firstFailureOfRun(true, backupAudio(search_[a.camera], a, true));
            }
            if (failed)
                notify(DVR_NOTIFY_BACKUP_FAILED, handle_);
            return true;
        }
        if (a.streamId == acceptStream_.load()) {
            bool failed = false;
            {
                std::lock_guard lock(backupMutex_);
                if (liveRunning_)
                    failed = firstFailureOfRun(false, backupAudio(live_[a.camera], a, false));
            }
            if (failed)
                notify(DVR_NOTIFY_BACKUP_FAILED, handle_);
            onAudio(a);
        }
        return true;
    }
    case MsgType::StreamEnd: {
        proto::StreamEnd e;
        if (!proto::decode(payload, e))
            return false;
        if (e.streamId != 0 && e.streamId == searchStream_.load()) {
            {
                std::lock_guard lock(backupMutex_);
                finishSearchLocked();
            }
            if (e.reason != proto::kStreamEndReached) {
                lastBackupError_ = DVR_BACKUP_ERR_RECORDER;
                notify(DVR_NOTIFY_BACKUP_FAILED, handle_);
            }
            return true;
        }
        if (e.streamId == acceptStream_.load()) {
            // Zero also stops the stall check, which would otherwise go on reporting the ended
            // stream.
            acceptStream_ = 0;
            frames_.setActive(false);
        }
        return true;
    }
    case MsgType::BackupCameraEnd: {
        proto::BackupCameraEnd b;
        if (!proto::decode(payload, b))
            return false;
        if (b.streamId == 0 || b.streamId != searchStream_.load())
            return true;
        lastBackupNs_ = nowNs();
        unsigned kind = DVR_NOTIFY_BACKUP_NO_DATA;
        bool tell = true;
        {
            std::lock_guard lock(backupMutex_);
            BackupCamera& c = search_[b.camera];
            if (c.writer) {
                if (!b.hadData && !c.writer->failed()) {
                    c.writer->discard();
                } else {
                    // Pictures came but the whole recording could not be kept (disk full, folder
                    // gone); what was written before stays in the file.
                    const bool saved = c.writer->finish() && writeSha256File(c.writer->path());
                    kind = saved ? DVR_NOTIFY_BACKUP_CHANNEL_DONE : DVR_NOTIFY_BACKUP_FAILED;
                    if (!saved) {
                        // A checksum that could not be written is a write failure of its own.
                        const int error = backupErrorOf(c.writer->failure());
                        tell = firstFailureOfRun(true,
                                                 error != DVR_BACKUP_ERR_NONE ? error : DVR_BACKUP_ERR_WRITE);
                    }
                }
                c.writer.reset();
            }
        }
        if (kind == DVR_NOTIFY_BACKUP_FAILED) {
            if (tell)
                notify(kind, handle_);
            return true;
        }
        // The camera sits above the low 16 bits and the handle below: camera 3 on handle 2 gives
        // 0x30002. A failure carries the handle alone.
        notify(kind, static_cast<long>((static_cast<unsigned long>(b.camera) << 16) |
                                       static_cast<unsigned>(handle_)));
        return true;
    }
    case MsgType::Notify: {
        proto::Notify n;
        if (!proto::decode(payload, n))
            return false;
        queueEvent(static_cast<int32_t>(n.code), static_cast<int32_t>(n.detail));
        if (n.closing) {
            std::lock_guard lock(mutex_);
            closeNotified_ = true;
        }
        notify(DVR_NOTIFY_EVENT, handle_);
        return true;
    }
    case MsgType::ServerHello:
    case MsgType::LoginRequest:
    case MsgType::LoginReply:
    case MsgType::GetClock:
    case MsgType::GetCameraInfo:
    case MsgType::PlayLive:
    case MsgType::PlaySearch:
    case MsgType::StopStream:
    case MsgType::GetLog:
    case MsgType::SearchBackup:
    case MsgType::ControlPtz:
    case MsgType::SetupGet:
    case MsgType::SetupSet:
    case MsgType::SetupRelease:
    case MsgType::AudioIn:
        return false; // never sent by a recorder after login
    }
    // A message of a newer recorder: refuse it and go on.
    std::vector<uint8_t> msg;
    proto::encode(msg, proto::Refused{type, DVR_ERR_NOT_SUPPORTED});
    send(msg);
    return true;
}

// Turns one compressed frame into a filled slot of frames_. Each slot acquired here is either
// published or discarded; one left in between would be lost to the queue.
void DvrConnection::onVideo(const proto::VideoFrame& f) {
    VideoDecoder& dec = decoders_[f.camera];
    const int rc = dec.decode(f.data);
    if (rc < 0) {
        // A damaged frame is counted and skipped; the stream goes on with the next. Only a
        // stream that brings nothing that decodes for a while is reported, as a stalled one is.
        ++decodeErrors_;
        return;
    }
    if (rc == 0)
        return;
    // Stamped after decoding, not on arrival, so that a stream of undecodable frames still trips
    // the stall check.
    lastFrameNs_ = nowNs();
    const int i = frames_.acquire();
    if (i < 0)
        return;
    FrameSlot& s = frames_.slot(i);
    int w = 0, h = 0;
    AVFrame* picture = VideoDecoder::fitsLayout(dec.picture(), w, h) ? s.freshPicture() : nullptr;
    if (!picture) {
        frames_.discard(i);
        ++decodeErrors_;
        streamError();
        return;
    }
    // Laid out when taken, straight into the caller's buffer.
    dec.movePicture(picture);
    s.header = _sDVR_FRAME_HEADER{};
    s.header.camera = f.camera;
    s.header.kind = DVR_FRAME_VIDEO;
    s.header.width = static_cast<uint16_t>(w);
    s.header.height = static_cast<uint16_t>(h);
    // YUV 4:2:0 takes one byte of luma a pixel and half a byte of chroma: 352x288 gives 101376 * 3
    // / 2 = 152064 bytes.
    s.header.length = static_cast<uint32_t>(w * h * 3 / 2);
    s.header.time = fromWire(f.time);
    s.header.sequence = f.sequence;
    s.header.stream = f.streamId;
    s.header.flags = f.flags;
    frames_.publish(i);
}

void DvrConnection::onAudio(const proto::AudioFrame& a) {
    const int i = frames_.acquire();
    if (i < 0)
        return;
    FrameSlot& s = frames_.slot(i);
    s.releasePicture();
    if (s.data.size() < DVR_AUDIO_FRAME_BYTES)
        s.data.resize(DVR_AUDIO_FRAME_BYTES);
    std::memcpy(s.data.data(), a.data.data(), a.data.size());
    s.header = _sDVR_FRAME_HEADER{};
    s.header.camera = a.camera;
    s.header.kind = DVR_FRAME_AUDIO;
    s.header.length = static_cast<uint32_t>(a.data.size());
    s.header.time = fromWire(a.time);
    s.header.stream = a.streamId;
    frames_.publish(i);
}

// Sends one request and blocks until its reply, the loss or closing of the connection, or the
// timeout. It must not run on the receiver thread: replies are read there, so a request made from
// a notification handler would wait until it times out.
int DvrConnection::request(MsgType type, bool startsStream,
                           const std::function<void(std::vector<uint8_t>&, uint32_t)>& encode,
                           std::vector<uint8_t>& body, int timeoutMs, bool startsBackup) {
    if (closing_.load())
        return DVR_ERR_CLOSED;
    if (lost_.load())
        return DVR_ERR_TRANSFER;
    const uint32_t id = nextRequest_.fetch_add(1);
    {
        // The entry is made before sending, since the reply can arrive on the receiver thread
        // before send() has returned.
        std::lock_guard lock(mutex_);
        Pending& p = pending_[id];
        p.type = static_cast<uint16_t>(type);
        p.startsStream = startsStream;
        p.startsBackup = startsBackup;
    }
    std::vector<uint8_t> msg;
    encode(msg, id);
    const bool sent = send(msg);
    std::unique_lock lock(mutex_);
    if (sent)
        cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                     [&] { return pending_[id].done || lost_.load() || closing_.load(); });
    // Removed on every outcome, so entries do not pile up, and a reply that comes later finds no
    // entry and starts no stream.
    auto node = pending_.extract(id);
    Pending& p = node.mapped();
    if (p.done) {
        body = std::move(p.body);
        return static_cast<int>(p.result);
    }
    if (closing_.load())
        return DVR_ERR_CLOSED;
    return lost_.load() || !sent ? DVR_ERR_TRANSFER : DVR_ERR_TIMEOUT;
}

int DvrConnection::getClock(proto::ClockReply& out) {
    std::vector<uint8_t> body;
    int rc = request(
        MsgType::GetClock, false,
        [](auto& m, uint32_t id) { proto::encode(m, MsgType::GetClock, proto::SimpleRequest{id}); }, body);
    if (rc != DVR_OK)
        return rc;
    return proto::decode(body, out) ? DVR_OK : DVR_ERR_PROTOCOL;
}

// Fills a local copy first, so a failed call leaves the previous data alone. The returned pointer
// is to a member: the next successful call overwrites it, and it ends with the connection.
int DvrConnection::getCameraInfo(_sDVR_CAMERA_INFO** out) {
    _sDVR_CAMERA_INFO fresh{};
    const int rc = copyCameraInfo(fresh);
    if (rc != DVR_OK)
        return rc;
    std::lock_guard lock(mutex_);
    cameraInfo_ = fresh;
    *out = &cameraInfo_;
    return DVR_OK;
}

int DvrConnection::copyCameraInfo(_sDVR_CAMERA_INFO& out) {
    std::vector<uint8_t> body;
    int rc = request(
        MsgType::GetCameraInfo, false,
        [](auto& m, uint32_t id) { proto::encode(m, MsgType::GetCameraInfo, proto::SimpleRequest{id}); },
        body);
    if (rc != DVR_OK)
        return rc;
    proto::CameraInfoReply ci;
    if (!proto::decode(body, ci))
        return DVR_ERR_PROTOCOL;
    out = _sDVR_CAMERA_INFO{};
    out.cameraCount = ci.count;
    out.standard = ci.standard;
    for (int i = 0; i < ci.count; ++i) {
        std::memcpy(out.cameras[i].title, ci.cameras[i].title.data(), proto::kTitleLen);
        // A title that fills all its bytes may arrive without a terminator, so the last byte is
        // given up for one.
        out.cameras[i].title[proto::kTitleLen - 1] = '\0';
        out.cameras[i].covert = ci.cameras[i].covert;
    }
    return DVR_OK;
}

// acceptStream_ stays 0 until dispatch() takes the new id from the reply, so the stall check is
// quiet in between.
void DvrConnection::beginStream() {
    // Frames of an older stream that are still on their way are not taken any more.
    acceptStream_ = 0;
    frames_.clear();
}

int DvrConnection::playLive(unsigned mask, uint16_t audioCamera) {
    // Drops the bits of cameras the recorder does not have: with 4 cameras, 0xFFFF & 0xF leaves
    // 0xF. The test comes before beginStream(), so a refused call does not disturb the stream now
    // playing.
    const unsigned valid = mask & ((1u << cameras_) - 1);
    if (valid == 0)
        return DVR_ERR_INVALID_ARG;
    const uint16_t audio = audioCamera < cameras_ ? audioCamera : proto::kNoAudioCamera;
    beginStream();
    std::vector<uint8_t> body;
    return request(
        MsgType::PlayLive, true,
        [&](auto& m, uint32_t id) {
            proto::encode(m, proto::PlayLive{id, static_cast<uint16_t>(valid), audio});
        },
        body);
}

int DvrConnection::playSearch(const _sDVR_DTIME& from, const _sDVR_DTIME& to, unsigned mask, int direction,
                              int speed) {
    const unsigned valid = mask & ((1u << cameras_) - 1);
    const proto::WireTime f = toWire(from), t = toWire(to);
    // Speed has to be a power of two: 8 & 7 is 0 and passes, 6 & 5 is 4 and is refused.
    if (valid == 0 || (direction != 0 && direction != 1) || speed < 1 || speed > 64 ||
        (speed & (speed - 1)) || !proto::isValidTime(f) || !proto::isValidTime(t))
        return DVR_ERR_INVALID_ARG;
    beginStream();
    std::vector<uint8_t> body;
    return request(
        MsgType::PlaySearch, true,
        [&](auto& m, uint32_t id) {
            proto::encode(m, proto::PlaySearch{id, f, t, static_cast<uint16_t>(valid),
                                               static_cast<uint8_t>(direction), static_cast<uint8_t>(speed)});
        },
        body);
}

int DvrConnection::stopStream() {
    beginStream();
    std::vector<uint8_t> body;
    return request(
        MsgType::StopStream, false,
        [](auto& m, uint32_t id) { proto::encode(m, MsgType::StopStream, proto::SimpleRequest{id}); }, body);
}

int DvrConnection::getLog(const _sDVR_DTIME& from, const _sDVR_DTIME& to, unsigned kindMask, int maxEntries,
                          _sDVR_LOG_BUFFER** out) {
    const proto::WireTime f = toWire(from), t = toWire(to);
    if (maxEntries < 1 || maxEntries > DVR_MAX_LOG_ENTRIES || !proto::isValidTime(f) ||
        !proto::isValidTime(t))
        return DVR_ERR_INVALID_ARG;
    std::vector<uint8_t> body;
    int rc = request(
        MsgType::GetLog, false,
        [&](auto& m, uint32_t id) {
            proto::encode(m, proto::GetLog{id, f, t, kindMask, static_cast<uint16_t>(maxEntries)});
        },
        body);
    if (rc != DVR_OK)
        return rc;
    auto lr = std::make_unique<proto::LogReply>();
    // A reply with more entries than were asked for is refused; as maxEntries is at most
    // DVR_MAX_LOG_ENTRIES, the copy below stays within the capacity set for the buffer.
    if (!proto::decode(body, *lr) || lr->count > maxEntries)
        return DVR_ERR_PROTOCOL;
    // Ownership passes to the caller. The memory comes from calloc, so whatever releases it has to
    // use free(), and entries beyond count are zero.
    auto* buf = static_cast<_sDVR_LOG_BUFFER*>(std::calloc(1, sizeof(_sDVR_LOG_BUFFER)));
    if (!buf)
        return DVR_ERR_NO_MEMORY;
    buf->magic = kLogBufferMagic;
    registerBuffer(buf);
    buf->capacity = DVR_MAX_LOG_ENTRIES;
    buf->count = lr->count;
    for (int i = 0; i < lr->count; ++i) {
        const proto::LogEntry& e = lr->entries[i];
        _sDVR_LOG_ENTRY& d = buf->entries[i];
        d.time = fromWire(e.time);
        d.camera = e.camera;
        d.kind = e.kind;
        d.code = e.code;
        d.subCode = e.subCode;
        d.extra = e.extra;
    }
    *out = buf;
    return DVR_OK;
}

int DvrConnection::getNotify(_sDVR_NOTIFY* out) {
    std::lock_guard lock(mutex_);
    if (notifies_.empty())
        return DVR_ERR_NO_DATA;
    *out = notifies_.front();
    notifies_.pop_front();
    return DVR_OK;
}

void DvrConnection::stats(DvrStats& out) {
    frames_.stats(out);
    out.decodeErrors = decodeErrors_.load();
}

// Lets just the first failure of a backup run through: later ones, on other cameras too, neither
// notify again nor replace lastBackupError_. The flags are reset when a backup is started. Called
// with backupMutex_ held.
bool DvrConnection::firstFailureOfRun(bool search, int error) {
    bool& told = search ? searchFailureTold_ : liveFailureTold_;
    if (error == DVR_BACKUP_ERR_NONE || told)
        return false;
    told = true;
    lastBackupError_ = error;
    return true;
}

int DvrConnection::backupVideo(BackupCamera& b, const proto::VideoFrame& f, bool search) {
    if (!b.writer || b.writer->failed())
        return DVR_BACKUP_ERR_NONE;
    const int rate = frameRate();
    int64_t pts;
    if (search) {
        // Recorder times have whole seconds, so frames within one second are numbered: at 30
        // frames a second, the third frame of the second that lies two after the base has inSecond
        // 2 and pts 2 * 30 + 2 = 62.
        const int64_t wall = wallOf(f.time);
        // Until the file starts at a key frame, the base moves along with each frame, so the
        // recording begins within its first second.
        if (!b.writer->started())
            b.baseWall = wall;
        // The count stops at rate - 1, so a crowded second does not run into the next; the writer
        // then moves the equal pts on by one.
        b.inSecond = wall == b.lastWall ? std::min(b.inSecond + 1, rate - 1) : 0;
        b.lastWall = wall;
        pts = (wall - b.baseWall) * rate + b.inSecond;
    } else {
        const auto now = std::chrono::steady_clock::now();
        if (!b.writer->started())
            b.t0 = now;
        // Live frames are timed by arrival: 0.5 s after the start at 30 frames a second gives pts
        // 15.
        pts = std::llround(std::chrono::duration<double>(now - b.t0).count() * rate);
    }
    if (!b.writer->writeVideo(f.data, (f.flags & 1) != 0, pts))
        ++decodeErrors_;
    return backupErrorOf(b.writer->failure());
}

int DvrConnection::backupAudio(BackupCamera& b, const proto::AudioFrame& a, bool search) {
    // Sound before the first written picture is dropped, as the time base is not fixed until then.
    if (!b.writer || !b.audio || !b.writer->started() || b.writer->failed())
        return DVR_BACKUP_ERR_NONE;
    int64_t pts;
    // Sound frames of one second all get the same pts, for example 3 * 8000 = 24000; writeAudio()
    // then places each right behind the one before.
    if (search)
        pts = (wallOf(a.time) - b.baseWall) * 8000;
    else
        pts = std::llround(std::chrono::duration<double>(std::chrono::steady_clock::now() - b.t0).count() *
                           8000);
    b.writer->writeAudio(a.data, std::max<int64_t>(0, pts));
    return backupErrorOf(b.writer->failure());
}

// The caller holds backupMutex_. A checksum is written only for a file that finish() reports
// whole.
void DvrConnection::finishLiveLocked() {
    for (BackupCamera& c : live_) {
        if (!c.writer)
            continue;
        if (c.writer->finish())
            writeSha256File(c.writer->path());
        c.writer.reset();
    }
    liveRunning_ = false;
}

// Needs backupMutex_ held, like the live one. A file whose header was never written holds no
// picture and is removed.
void DvrConnection::finishSearchLocked() {
    for (BackupCamera& c : search_) {
        if (!c.writer)
            continue;
        if (c.writer->started()) {
            if (c.writer->finish())
                writeSha256File(c.writer->path());
        } else {
            c.writer->discard();
        }
        c.writer.reset();
    }
    searchRunning_ = false;
    searchStream_ = 0;
}

int DvrConnection::startLiveBackup(const _sDVR_LIVE_BACKUP_ENTRY* entries) {
    if (closing_.load())
        return DVR_ERR_CLOSED;
    if (lost_.load())
        return DVR_ERR_TRANSFER;
    // Held until the set-up is complete, so the receiver does not see half of the writers.
    std::lock_guard lock(backupMutex_);
    finishLiveLocked();
    liveFailureTold_ = false;
    bool any = false;
    for (int c = 0; c < proto::kMaxCameras; ++c) {
        const _sDVR_LIVE_BACKUP_ENTRY& e = entries[c];
        if (!e.included)
            continue;
        if (c >= cameras_) {
            finishLiveLocked();
            return DVR_ERR_INVALID_ARG;
        }
        const std::string path = joinBackupPath(e.folder, sizeof e.folder, e.name, sizeof e.name, ".avi");
        auto w = std::make_unique<AviWriter>();
        if (path.empty() || !w->create(path, e.includeAudio != 0, frameRate())) {
            // All or nothing: when one file cannot be created, those already made for this call
            // are removed.
            for (BackupCamera& b : live_)
                if (b.writer) {
                    b.writer->discard();
                    b.writer.reset();
                }
            return DVR_ERR_NO_DATA;
        }
        const CameraStreamInfo& ci = streamInfo_[c];
        // Joining a stream already playing: its description has been received, so the file can
        // start at the next key frame. Information of an older stream is not used; the writer then
        // gets its own from dispatch().
        if (ci.stream != 0 && ci.stream == acceptStream_.load())
            w->setVideo(ci.codec, ci.width, ci.height, ci.extradata);
        live_[c] = BackupCamera{};
        live_[c].writer = std::move(w);
        live_[c].audio = e.includeAudio != 0;
        any = true;
    }
    if (!any)
        return DVR_ERR_INVALID_ARG;
    liveRunning_ = true;
    return DVR_OK;
}

int DvrConnection::stopLiveBackup() {
    std::lock_guard lock(backupMutex_);
    finishLiveLocked();
    return DVR_OK;
}

// Ends a running search backup even if the new entries turn out invalid. Files are created before
// the request goes out, because frames may follow the reply before this thread wakes.
int DvrConnection::startSearchBackup(const _sDVR_SEARCH_BACKUP_ENTRY* entries) {
    stopSearchBackup();
    proto::SearchBackup req;
    for (int c = 0; c < proto::kMaxCameras; ++c) {
        const _sDVR_SEARCH_BACKUP_ENTRY& e = entries[c];
        if (!e.included)
            continue;
        req.from[c] = toWire(e.start);
        req.to[c] = toWire(e.end);
        if (c >= cameras_ || !proto::isValidTime(req.from[c]) || !proto::isValidTime(req.to[c]))
            return DVR_ERR_INVALID_ARG;
        req.mask = static_cast<uint16_t>(req.mask | (1u << c));
        if (e.option & 1)
            req.audioMask = static_cast<uint16_t>(req.audioMask | (1u << c));
    }
    if (req.mask == 0)
        return DVR_ERR_INVALID_ARG;
    {
        std::lock_guard lock(backupMutex_);
        for (int c = 0; c < proto::kMaxCameras; ++c) {
            if (!(req.mask & (1u << c)))
                continue;
            const _sDVR_SEARCH_BACKUP_ENTRY& e = entries[c];
            const std::string path = joinBackupPath(e.folder, sizeof e.folder, e.name, sizeof e.name, "");
            auto w = std::make_unique<AviWriter>();
            if (path.empty() || !w->create(path, (e.option & 1) != 0, frameRate())) {
                for (BackupCamera& b : search_)
                    if (b.writer) {
                        b.writer->discard();
                        b.writer.reset();
                    }
                return DVR_ERR_NO_DATA;
            }
            search_[c] = BackupCamera{};
            search_[c].writer = std::move(w);
            search_[c].audio = (e.option & 1) != 0;
        }
        // Set before the request, so that lost() counts a connection broken during the wait as a
        // broken backup.
        searchRunning_ = true;
        searchFailureTold_ = false;
    }
    std::vector<uint8_t> body;
    const int rc = request(
        MsgType::SearchBackup, false,
        [&](auto& m, uint32_t id) {
            req.requestId = id;
            proto::encode(m, req);
        },
        body, 10000, true);
    // Without a started backup the files have nothing to hold, so they are removed. If lost() came
    // first it has already dealt with them and the loop finds none.
    if (rc != DVR_OK) {
        std::lock_guard lock(backupMutex_);
        for (BackupCamera& b : search_)
            if (b.writer) {
                b.writer->discard();
                b.writer.reset();
            }
        searchRunning_ = false;
        searchStream_ = 0;
    }
    return rc;
}

int DvrConnection::stopSearchBackup() {
    bool wasRunning;
    {
        std::lock_guard lock(backupMutex_);
        wasRunning = searchStream_.load() != 0;
        finishSearchLocked();
    }
    if (!wasRunning || closing_.load() || lost_.load())
        return DVR_OK;
    std::vector<uint8_t> body;
    // Sent without backupMutex_: the receiver may need it for frames that come before the reply,
    // and would otherwise not get to that reply.
    return request(
        MsgType::StopStream, false,
        [](auto& m, uint32_t id) { proto::encode(m, MsgType::StopStream, proto::SimpleRequest{id}); }, body);
}

int DvrConnection::controlPtz(uint16_t camera, int command, uint8_t value, int value2) {
    const bool moves = command >= DVR_PTZ_PAN_LEFT && command <= DVR_PTZ_FOCUS_IN;
    if (camera >= cameras_ || command < DVR_PTZ_STOP || command > DVR_PTZ_SWING ||
        (moves && value > DVR_PTZ_MAX_SPEED) || value2 < 0 || value2 > 255 ||
        (command != DVR_PTZ_SWING && value2 != 0))
        return DVR_ERR_INVALID_ARG;
    // A steering button's press and release travel as two requests; the operator's hand waits on
    // neither for long.
    constexpr int kPtzTimeoutMs = 3000;
    std::vector<uint8_t> body;
    return request(
        MsgType::ControlPtz, false,
        [&](auto& m, uint32_t id) {
            proto::encode(m, proto::ControlPtz{id, camera, static_cast<uint8_t>(command), value,
                                               static_cast<uint8_t>(value2)});
        },
        body, kPtzTimeoutMs);
}

// No reply is awaited: DVR_OK says the samples were handed to the socket, not that the recorder
// played them.
int DvrConnection::sendAudio(std::span<const uint8_t> samples, int level) {
    if (samples.empty() || samples.size() > proto::kMaxAudioInBytes || level < 0 || level > 100)
        return DVR_ERR_INVALID_ARG;
    if (closing_.load())
        return DVR_ERR_CLOSED;
    if (lost_.load())
        return DVR_ERR_TRANSFER;
    std::vector<uint8_t> msg;
    proto::encode(msg, proto::AudioIn{static_cast<uint8_t>(level), samples});
    return send(msg) ? DVR_OK : DVR_ERR_TRANSFER;
}

} // namespace qvdvr
