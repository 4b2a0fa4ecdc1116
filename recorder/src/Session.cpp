/*
 * Serves one client connection on a thread of its own. run() logs the client in, then loops over a
 * poll of the socket and an eventfd, passing requests to handle() and letting pump() send whatever
 * pictures and sound are due. Another thread reaches the session through post(), which queues a
 * command and wakes the poll. Messages are encoded into out_ and leave in flush(); a false result
 * from any of these steps travels back to run() and ends the connection. A session has one stream
 * at a time, held in stream_, and startStream() replaces it.
 */
#include "ubo/recorder/Session.h"

#include "ubo/protocol/Auth.h"
#include "ubo/protocol/ResultCodes.h"
#include "ubo/protocol/Socket.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace ubo::recorder {

using proto::MsgType;

namespace {

constexpr int kLoginTimeoutMs = 10000;
constexpr auto kAudioPeriod = std::chrono::milliseconds(1020); // 8160 samples at 8 kHz

// Packs a sample into sign, 3-bit exponent and 4-bit mantissa, all inverted. For 1000, the biased
// value is 1132, whose top bit 0x400 gives exponent 3; the mantissa is (1132 >> 6) & 15 = 1, so
// the byte is ~0x31 = 0xCE. Silence gives 0xFF.
uint8_t muLaw(int16_t pcm) {
    const int bias = 0x84;
    int sign = (pcm >> 8) & 0x80;
    // Negated as an int, so -32768 becomes 32768 without overflow. The limit of 32635 leaves room
    // for the bias: 32635 + 132 = 32767, which still fits below the sign bit.
    int v = sign ? -pcm : pcm;
    if (v > 32635)
        v = 32635;
    v += bias;
    int exponent = 7;
    for (int mask = 0x4000; !(v & mask) && exponent > 0; mask >>= 1)
        --exponent;
    int mantissa = (v >> (exponent + 3)) & 0x0F;
    return static_cast<uint8_t>(~(sign | (exponent << 4) | mantissa));
}

std::atomic<uint64_t> nextSessionId{1};

} // namespace

Session::Session(RecorderState& state, int fd) : st_(state), fd_(fd), id_(nextSessionId.fetch_add(1)) {
    // Non-blocking, because run() reads it until a read fails; a blocking descriptor would hang
    // the session there.
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    out_.reserve(64 * 1024);
}

// The order matters: the thread is told to stop and joined before the descriptors are closed,
// since it polls and reads both until run() returns.
Session::~Session() {
    post(SessionCommand{SessionCommand::Kind::Close});
    if (thread_.joinable())
        thread_.join();
    proto::closeSocket(fd_);
    if (wake_ >= 0)
        ::close(wake_);
}

void Session::start() {
    thread_ = std::thread([this] { run(); });
}

// The command is queued before the wake is written, so a thread woken by it finds the command in
// the queue.
void Session::post(const SessionCommand& c) {
    {
        std::lock_guard lock(mutex_);
        commands_.push_back(c);
    }
    uint64_t one = 1;
    if (wake_ >= 0 && ::write(wake_, &one, sizeof one) < 0) {
        // The counter cannot overflow in practice; a failed wake only delays the command.
    }
}

// Returns 1 to carry on, 0 when the client has closed and -1 on an error. An interrupted or empty
// read also counts as 1, with nothing committed to the reader.
int Session::readSome() {
    auto w = reader_.writable();
    ssize_t n = ::recv(fd_, w.data(), w.size(), 0);
    if (n < 0)
        return errno == EINTR || errno == EAGAIN ? 1 : -1;
    if (n == 0)
        return 0;
    reader_.commit(static_cast<size_t>(n));
    return 1;
}

// out_ is emptied even when sending fails; the callers then give up the connection, so nothing is
// sent twice.
bool Session::flush() {
    bool ok = proto::sendAll(fd_, out_.data(), out_.size());
    out_.clear();
    return ok;
}

// Gives the client one attempt: hello with a fresh nonce, one LoginRequest, one reply. If the
// final flush fails, loggedIn_ is already true and the count raised, and run() lowers it again on
// its way out.
bool Session::login() {
    proto::ServerHello hello;
    if (!proto::makeNonce(hello.nonce))
        return false;
    hello.name = st_.cfg.name;
    proto::encode(out_, hello);
    if (!flush())
        return false;
    // One deadline covers the whole login. Each wait gets only what remains, say 1000 ms after 9
    // s, so a client sending byte by byte gains no time.
    const auto deadline = Clock::now() + std::chrono::milliseconds(kLoginTimeoutMs);
    for (;;) {
        uint16_t type;
        std::span<const uint8_t> payload;
        // The reader is asked before the socket is waited on, and again after each read, because a
        // message may arrive in several pieces.
        auto s = reader_.next(type, payload);
        if (s == proto::MessageReader::Status::Message) {
            proto::LoginRequest req;
            if (type != static_cast<uint16_t>(MsgType::LoginRequest) || !proto::decode(payload, req))
                return false;
            proto::LoginReply reply;
            // A saved setup may change the accounts while others log in.
            std::optional<Account> account;
            {
                std::lock_guard lock(st_.mutex);
                // The loop does not stop at a match, so the last of several accounts with the same
                // id counts. The copy lets the proof be checked after the lock is released.
                for (const Account& a : st_.cfg.accounts)
                    if (a.id == req.user)
                        account = a;
            }
            if (!account) {
                reply.result = DVR_ERR_USER;
            } else if (!proto::proofsEqual(req.proof, proto::loginProof(account->password, hello.nonce,
                                                                        req.clientNonce, req.user))) {
                reply.result = DVR_ERR_PASSWORD;
            } else if (st_.backupSession.load()) {
                reply.result = DVR_ERR_BACKUP_SESSION;
            } else {
                std::lock_guard lock(st_.mutex);
                // The check and the increment share one lock. With maxClients 4 and 3 logged in,
                // two simultaneous logins cannot both become the fourth.
                if (st_.loggedIn >= st_.cfg.maxClients) {
                    reply.result = DVR_ERR_TOO_MANY_CLIENTS;
                } else {
                    ++st_.loggedIn;
                    loggedIn_ = true;
                }
            }
            if (loggedIn_) {
                user_ = req.user;
                group_ = account->group;
                serverNonce_ = hello.nonce;
                clientNonce_ = req.clientNonce;
                reply.model = static_cast<uint32_t>(st_.cfg.model);
                reply.group = static_cast<uint32_t>(account->group);
                reply.standard = st_.cfg.pal ? 1 : 0;
                reply.cameras = static_cast<uint8_t>(st_.cfg.cameraCount());
                // Added after the locked block has ended, because wallNow() locks st_.mutex itself
                // through zone().
                st_.history->addEvent({st_.wallNow(), 0, 1, 0x0004, 0});
            }
            proto::encode(out_, reply);
            // A refused client still gets the reply with its error code; the false result then
            // closes the connection.
            return flush() && loggedIn_;
        }
        if (s != proto::MessageReader::Status::NeedMore)
            return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || proto::waitReadable(fd_, static_cast<int>(left)) != 1 || readSome() != 1)
            return false;
    }
}

void Session::run() {
    timeval tv{30, 0}; // a client that stops reading for this long is gone
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    // A failed login skips the loop but still passes through the clean-up below it.
    bool alive = login();
    while (alive) {
        // Half a second is the longest wait, so a lifted stall is noticed within that time. With a
        // running stream the wait ends at the earlier of the next picture or sound: 40 ms ahead
        // gives 40, 2 s ahead gives 500, overdue gives 0.
        int timeout = 500;
        if (stream_.active && !st_.stall.load()) {
            auto due = stream_.due;
            if (stream_.audioCamera >= 0 && stream_.audioDue < due)
                due = stream_.audioDue;
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
            timeout = static_cast<int>(std::clamp<long long>(ms, 0, 500));
        }
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
        int n = ::poll(fds, 2, timeout);
        if (n < 0 && errno != EINTR)
            break;
        if (n > 0 && (fds[1].revents & POLLIN)) {
            uint64_t v;
            // The counter is emptied before the queue is taken. A command posted in between raises
            // it again and wakes the next poll, whereas an unread counter would make each poll
            // return at once.
            while (::read(wake_, &v, sizeof v) > 0) {
            }
            if (!drainCommands())
                break;
        }
        if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            if (readSome() != 1)
                break;
            uint16_t type;
            std::span<const uint8_t> payload;
            proto::MessageReader::Status s;
            // One read can bring several messages, so all complete ones are handled now; poll
            // would not report bytes that already sit in the reader.
            while (alive && (s = reader_.next(type, payload)) == proto::MessageReader::Status::Message)
                alive = handle(type, payload);
            if (alive && s != proto::MessageReader::Status::NeedMore) {
                st_.warn("%s sent a malformed stream; closing the connection", user_.c_str());
                alive = false;
            }
        }
        // Runs after the requests, so a StopStream handled in this turn takes effect before
        // another picture goes out.
        if (alive && stream_.active && !st_.stall.load())
            alive = pump();
    }
    // A client that goes away gives the setup back.
    st_.setup.release(id_);
    // Only a session that was counted in login() is taken off the count, so refused clients do not
    // lower it.
    if (loggedIn_) {
        std::lock_guard lock(st_.mutex);
        --st_.loggedIn;
    }
    if (loggedIn_)
        st_.history->addEvent({st_.wallNow(), 0, 1, 0x0008, 0});
    ::shutdown(fd_, SHUT_RDWR);
    // Set last, once the setup, the count and the log entry have been dealt with.
    finished_ = true;
}

bool Session::drainCommands() {
    std::deque<SessionCommand> cmds;
    {
        std::lock_guard lock(mutex_);
        // Taking the whole queue at once keeps the lock short; post() need not wait while
        // notifications are being sent.
        cmds.swap(commands_);
    }
    for (const auto& c : cmds) {
        if (c.kind == SessionCommand::Kind::Close)
            return false;
        if (!loggedIn_)
            continue;
        proto::encode(out_, proto::Notify{c.code, c.detail, static_cast<uint8_t>(c.closing ? 1 : 0)});
        // A closing notification is sent first and ends the session afterwards, so the client
        // learns the reason. Commands queued behind it are dropped.
        if (!flush() || c.closing)
            return false;
    }
    return true;
}

// Returns false when the connection must close. A payload that does not decode does that, while a
// readable request with bad values gets an error reply and the session goes on.
bool Session::handle(uint16_t type, std::span<const uint8_t> payload) {
    auto malformed = [&]() {
        st_.warn("malformed message 0x%04x from %s; closing the connection", type, user_.c_str());
        return false;
    };
    // There is no default label, so a compiler can warn about a MsgType without a case; unknown
    // values fall through to the refusal at the end.
    switch (static_cast<MsgType>(type)) {
    case MsgType::GetClock: {
        proto::SimpleRequest r;
        if (!proto::decode(payload, r))
            return malformed();
        proto::ClockReply c;
        c.utcSeconds = st_.utcNow();
        st_.zone(c.zoneA, c.zoneB);
        proto::encodeReply(out_, r.requestId, c);
        return flush();
    }
    case MsgType::GetCameraInfo: {
        proto::SimpleRequest r;
        if (!proto::decode(payload, r))
            return malformed();
        proto::encodeReply(out_, r.requestId, st_.cameraInfo());
        return flush();
    }
    case MsgType::StopStream: {
        proto::SimpleRequest r;
        if (!proto::decode(payload, r))
            return malformed();
        stream_.active = false;
        proto::encodeReply(out_, r.requestId, 0);
        return flush();
    }
    case MsgType::PlayLive: {
        proto::PlayLive r;
        if (!proto::decode(payload, r))
            return malformed();
        // Drops the bits of cameras that do not exist. With 4 cameras the limit is (1 << 4) - 1 =
        // 0x0F, so 0xF1 becomes 0x01; only a mask left empty is refused.
        const uint16_t mask = static_cast<uint16_t>(r.mask & ((1u << st_.cfg.cameraCount()) - 1));
        if (uint32_t refuse = st_.refuseCode.load()) {
            proto::encodeReply(out_, r.requestId, refuse);
        } else if (mask == 0) {
            proto::encodeReply(out_, r.requestId, DVR_ERR_INVALID_ARG);
        } else {
            // A camera number out of range means a stream without sound, not an error.
            const int audio = r.audioCamera < st_.cfg.cameraCount() ? r.audioCamera : -1;
            // Must come before the reply, which carries the id given to the stream here.
            startStream(false, mask, audio);
            proto::encodeReply(out_, r.requestId, proto::StreamReply{stream_.id});
        }
        return flush();
    }
    case MsgType::PlaySearch: {
        proto::PlaySearch r;
        if (!proto::decode(payload, r))
            return malformed();
        const uint16_t mask = static_cast<uint16_t>(r.mask & ((1u << st_.cfg.cameraCount()) - 1));
        if (uint32_t refuse = st_.refuseCode.load()) {
            // Both times are checked for validity before wallOf() converts them, and they are
            // compared as wall seconds because each may carry its own zone.
            proto::encodeReply(out_, r.requestId, refuse);
        } else if (mask == 0 || !proto::isValidTime(r.from) || !proto::isValidTime(r.to) ||
                   st_.wallOf(r.from) > st_.wallOf(r.to)) {
            proto::encodeReply(out_, r.requestId, DVR_ERR_INVALID_ARG);
        } else {
            // Written into stream_ before startStream(), which carries these four values over its
            // reset.
            stream_.from = st_.wallOf(r.from);
            stream_.to = st_.wallOf(r.to);
            stream_.forward = r.direction == 1;
            stream_.speed = r.speed;
            startStream(true, mask, -1);
            proto::encodeReply(out_, r.requestId, proto::StreamReply{stream_.id});
        }
        return flush();
    }
    case MsgType::SearchBackup: {
        proto::SearchBackup r;
        if (!proto::decode(payload, r))
            return malformed();
        const uint16_t valid = static_cast<uint16_t>((1u << st_.cfg.cameraCount()) - 1);
        if (uint32_t refuse = st_.refuseCode.load()) {
            proto::encodeReply(out_, r.requestId, refuse);
            return flush();
        }
        // Unlike the play requests, a backup is refused as a whole if it names a camera that does
        // not exist.
        if (r.mask & ~valid) {
            proto::encodeReply(out_, r.requestId, DVR_ERR_INVALID_ARG);
            return flush();
        }
        startStream(true, r.mask, -1);
        Stream& s = stream_;
        // The backup fields are filled in after startStream(), which would wipe them.
        s.backup = true;
        s.audioMask = r.audioMask;
        for (int c = 0; c < proto::kMaxCameras; ++c)
            if (r.mask & (1u << c)) {
                s.backupFrom[c] = st_.wallOf(r.from[c]);
                s.backupTo[c] = st_.wallOf(r.to[c]);
            }
        s.next = 0;
        s.backupPos = s.backupFrom[s.cams[0]];
        // exchange() clears the switch as it reads it, so one setting affects one backup.
        // pumpBackup() then drops the connection after the third recorded second.
        if (st_.backupBreak.exchange(false))
            s.breakAfter = 3;
        proto::encodeReply(out_, r.requestId, proto::StreamReply{s.id});
        // The reply is already in out_, so the client receives the stream id first and the failed
        // end right after it.
        if (st_.backupFail.exchange(false))
            return endStream(proto::kStreamEndBackupFailed);
        return flush();
    }
    case MsgType::GetLog: {
        proto::GetLog r;
        if (!proto::decode(payload, r))
            return malformed();
        if (!st_.takeLogAnswer())
            return true; // unanswered, the connection kept: a recorder that stopped answering
        // Sleeps on this session's thread, so its pictures and other requests wait too; other
        // sessions have their own threads.
        if (const int delay = st_.logDelayMs.load(); delay > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        if (!proto::isValidTime(r.from) || !proto::isValidTime(r.to)) {
            proto::encodeReply(out_, r.requestId, DVR_ERR_INVALID_ARG);
            return flush();
        }
        HistoryEntry got[proto::kMaxLogEntries];
        const int n = st_.history->query(st_.wallOf(r.from), st_.wallOf(r.to), r.kindMask, r.maxEntries,
                                         st_.wallNow(), got);
        proto::LogReply lr;
        lr.count = static_cast<uint16_t>(n);
        for (int i = 0; i < n; ++i) {
            proto::LogEntry& e = lr.entries[i];
            e.time = st_.wireTime(got[i].wall);
            e.camera = got[i].camera;
            e.kind = got[i].kind;
            e.code = got[i].code;
            e.subCode = got[i].subCode;
        }
        proto::encodeReply(out_, r.requestId, lr);
        return flush();
    }
    case MsgType::ControlPtz: {
        proto::ControlPtz r;
        if (!proto::decode(payload, r))
            return malformed();
        return controlPtz(r);
    }
    case MsgType::SetupGet:
    case MsgType::SetupSet:
    case MsgType::SetupRelease:
        return handleSetup(type, payload);
    case MsgType::AudioIn: {
        proto::AudioIn a;
        if (!proto::decode(payload, a))
            return malformed();
        // A recorder that takes no sound from the network plays (keeps) none of it.
        if (st_.audioReceive.load())
            st_.receiveAudio(a.data);
        return true;
    }
    case MsgType::Refused:
        return true;
    case MsgType::ServerHello:
    case MsgType::LoginRequest:
    case MsgType::LoginReply:
    case MsgType::Reply:
    case MsgType::StreamInfo:
    case MsgType::VideoFrame:
    case MsgType::AudioFrame:
    case MsgType::StreamEnd:
    case MsgType::BackupCameraEnd:
    case MsgType::Notify:
        return malformed(); // known, but never sent by a client
    }
    // A type of a newer client: refuse it and carry on.
    proto::encode(out_, proto::Refused{type, DVR_ERR_NOT_SUPPORTED});
    return flush();
}

bool Session::controlPtz(const proto::ControlPtz& r) {
    // Commands 1 to 8 take a speed in value, limited to kPtzMaxSpeed. A nonzero value2 is accepted
    // with command 11 alone.
    const bool moves = r.command >= 1 && r.command <= 8;
    uint32_t result = 0;
    if (r.camera >= st_.cfg.cameraCount() || (moves && r.value > proto::kPtzMaxSpeed) ||
        (r.command != 11 && r.value2 != 0))
        result = DVR_ERR_INVALID_ARG;
    else if (PtzHead* head = st_.ptz[r.camera].get())
        head->command(r.command, r.value, r.value2);
    // A camera without a PTZ line has nothing to turn; the recorder takes the command all the same.
    proto::encodeReply(out_, r.requestId, result);
    return flush();
}

// Draws and encodes a live picture of a camera that has been moved, leaving it in ptzFrame_. False
// tells sendFrame() to send the stored loop frame instead.
bool Session::ptzPicture(int camera, int index, bool& key) {
    PtzHead* head = static_cast<size_t>(camera) < st_.ptz.size() ? st_.ptz[camera].get() : nullptr;
    if (!head)
        return false;
    const PtzPosition pos = head->position();
    std::unique_ptr<PtzStream>& ps = ptzStreams_[camera];
    if (!ps)
        ps = std::make_unique<PtzStream>();
    // Back home, the loop takes over again only at its key frame, which needs no picture before it.
    if (isHome(pos) && (!ps->live || index == 0)) {
        if (ps->live) {
            ps->live = false;
            ps->encoder.close();
        }
        return false;
    }
    // A failed open is remembered, and startStream() leaves the flag alone, so the warning is not
    // repeated for each picture.
    if (ps->failed)
        return false;
    const PtzScene& scene = st_.ptzScenes[camera];
    if (!ps->live) {
        std::string error;
        if (!ps->encoder.open(scene.shape, error)) {
            st_.warn("camera %d cannot show its PTZ moves: %s", camera + 1, error.c_str());
            ps->failed = true;
            return false;
        }
        ps->live = true;
    }
    uint8_t* y = ps->encoder.plane(0);
    uint8_t* u = ps->encoder.plane(1);
    uint8_t* v = ps->encoder.plane(2);
    if (!y || !u || !v)
        return false;
    ps->renderer.render(scene, index, pos, y, ps->encoder.stride(0), u, v, ps->encoder.stride(1));
    return ps->encoder.encode(ptzFrame_, key);
}

// Resets stream_ and sets up its cameras and pace. The search values were placed there by the
// caller, so they are saved first and put back for a search.
void Session::startStream(bool search, uint16_t mask, int audioCamera) {
    Stream& s = stream_;
    const int64_t from = s.from, to = s.to;
    const bool forward = s.forward;
    const int speed = s.speed;
    s = Stream{};
    s.active = true;
    s.search = search;
    s.id = st_.nextStreamId.fetch_add(1);
    s.mask = mask;
    // Lists the chosen cameras in rising order: mask 0b1010 gives cams 1 and 3 and a camCount of
    // 2.
    for (int c = 0; c < st_.cfg.cameraCount(); ++c)
        if (mask & (1u << c))
            s.cams[s.camCount++] = c;
    // A camera gets its own rate or its share of the total budget, whichever is less. At rate 25
    // and budget 100, 8 cameras get 100 / 8 = 12 each, so a picture is due every 1/96 s. The max
    // below keeps one picture a second when the share falls to 0.
    const int perCamera = std::min(st_.cfg.cameraRate(), st_.cfg.frameBudget() / s.camCount);
    s.interval = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / (static_cast<double>(std::max(1, perCamera)) * s.camCount)));
    s.due = Clock::now();
    s.audioCamera = audioCamera;
    // Every camera of a new stream starts with a key frame, a moved PTZ camera's from a new encoder.
    for (auto& ps : ptzStreams_)
        if (ps) {
            ps->live = false;
            ps->encoder.close();
        }
    // The stored tone belongs to one camera, so it must be made anew for the next stream.
    audio_.clear();
    s.audioDue = Clock::now();
    if (search) {
        s.from = from;
        s.to = to;
        s.forward = forward;
        s.speed = speed;
        // Backward play starts at the end of the range. pump() derives each position from this
        // anchor and the time passed since anchorAt.
        s.anchorPos = forward ? from : to;
        s.anchorAt = Clock::now();
    }
}

// Ends the stream but not the session: the result is that of the flush, so the client can start
// another stream on the same connection.
bool Session::endStream(uint32_t reason) {
    proto::encode(out_, proto::StreamEnd{stream_.id, reason});
    stream_.active = false;
    return flush();
}

bool Session::pump() {
    Stream& s = stream_;
    if (s.backup)
        return pumpBackup();
    const auto now = Clock::now();
    if (s.audioCamera >= 0 && now >= s.audioDue) {
        // Advances by the period and not from now, so a late call does not shift later sound. It
        // also advances while sound is switched off, which avoids a backlog when it returns.
        s.audioDue += kAudioPeriod;
        // The saved setup may stop the sound at any time; the pictures go on.
        if (st_.audioSend.load() && !sendAudio())
            return false;
    }
    // Catches up by at most four steps, then lets run() read requests. With a 10 ms interval, a
    // call 25 ms late sends three pictures, those due at 0, 10 and 20 ms.
    for (int burst = 0; burst < 4 && s.active && now >= s.due; ++burst) {
        s.due += s.interval;
        if (now - s.due > std::chrono::seconds(1))
            s.due = now; // far behind (a stall): do not send a burst of stale frames
        if (!s.search) {
            const int cam = s.cams[s.next];
            s.next = (s.next + 1) % s.camCount;
            if (!sendFrame(cam, st_.wallNow()))
                return false;
            continue;
        }
        // Worked out from the anchor each time, so rounding does not add up. At speed 4, 2.5 s
        // after an anchor at 1000, the position is 1010 forward or 990 backward.
        const double elapsed = std::chrono::duration<double>(now - s.anchorAt).count();
        const int64_t moved = static_cast<int64_t>(elapsed * s.speed);
        const int64_t pos = s.forward ? s.anchorPos + moved : s.anchorPos - moved;
        const int64_t wallNow = st_.wallNow();
        // Play ends at either edge of the range, and also when it catches up with the present.
        if (pos > s.to || pos < s.from || pos > wallNow)
            return endStream(0);
        bool sent = false;
        // Tries each camera once at this position, starting with the one whose turn it is, and
        // sends the first that has a recording.
        for (int tries = 0; tries < s.camCount && !sent; ++tries) {
            const int cam = s.cams[s.next];
            s.next = (s.next + 1) % s.camCount;
            if (st_.history->recorded(cam, pos, wallNow)) {
                if (!sendFrame(cam, pos))
                    return false;
                sent = true;
            }
        }
        if (!sent) {
            // Nothing recorded here: skip the gap to the next recorded second in the direction of play.
            int64_t next;
            if (!st_.history->nextRecorded(s.mask, pos, s.forward, s.from, s.to, wallNow, next))
                return endStream(0);
            // Moving the anchor restarts the clock at the found second, so the next step plays
            // from there and the gap costs no playing time.
            s.anchorPos = next;
            s.anchorAt = now;
        }
    }
    return true;
}

bool Session::pumpBackup() {
    // A few recorded seconds a turn, so that requests (a stop) are still read between them.
    Stream& s = stream_;
    const int64_t wallNow = st_.wallNow();
    for (int turn = 0; turn < 4 && s.active; ++turn) {
        const int cam = s.cams[s.next];
        // The present limits the range, as nothing later can have been recorded yet.
        const int64_t end = std::min(s.backupTo[cam], wallNow);
        int64_t pos = s.backupPos;
        // An unrecorded second moves pos on to the next recorded one; if there is none up to end,
        // end + 1 marks the camera as finished.
        if (pos <= end && !st_.history->recorded(cam, pos, wallNow) &&
            !st_.history->nextRecorded(static_cast<uint16_t>(1u << cam), pos, true, pos, end, wallNow, pos))
            pos = end + 1;
        // A range whose start lies after its end also comes here at once and is reported as having
        // no data.
        if (pos > end) {
            proto::encode(out_, proto::BackupCameraEnd{s.id, static_cast<uint8_t>(cam),
                                                       static_cast<uint8_t>(s.backupHadData ? 1 : 0)});
            if (!flush())
                return false;
            // Cameras are sent one after the other, each once, so next does not wrap round as it
            // does in pump().
            if (++s.next >= s.camCount)
                return endStream(proto::kStreamEndReached);
            s.backupHadData = false;
            s.backupStarted = false;
            s.backupPos = s.backupFrom[s.cams[s.next]];
            continue;
        }
        if (!s.backupStarted) {
            s.loopIndex[cam] = 0; // each file starts with the loop's key frame
            s.backupStarted = true;
        }
        // One recorded second is a full cameraRate() of pictures, all stamped with the same time.
        for (int i = 0; i < st_.cfg.cameraRate(); ++i)
            if (!sendFrame(cam, pos))
                return false;
        if ((s.audioMask & (1u << cam)) && st_.audioSend.load() && !sendBackupAudio(cam, pos))
            return false;
        s.backupHadData = true;
        s.backupPos = pos + 1;
        // Counts down recorded seconds: 3 falls to 0 after the third. A value of 0 from the start
        // leaves the backup alone.
        if (s.breakAfter > 0 && --s.breakAfter == 0) {
            st_.warn("dropping %s in the middle of a backup (backup-break)", user_.c_str());
            return false;
        }
    }
    s.due = Clock::now(); // not paced: the next turn is due at once
    return true;
}

bool Session::sendBackupAudio(int camera, int64_t wall) {
    // In a backup, audioCamera records whose tone audio_ holds, so the tone is made again only
    // when the camera changes.
    if (audio_.empty() || stream_.audioCamera != camera) {
        stream_.audioCamera = camera;
        audio_.clear();
        // Must give at least 8000 bytes, because the span below takes that many.
        audio_.resize(proto::kAudioFrameBytes);
        const double hz = 400.0 + 50.0 * camera;
        for (size_t i = 0; i < audio_.size(); ++i)
            audio_[i] = muLaw(static_cast<int16_t>(8000.0 * std::sin(2.0 * M_PI * hz * i / 8000.0)));
    }
    proto::AudioFrame a;
    a.streamId = stream_.id;
    a.camera = static_cast<uint8_t>(camera);
    a.time = st_.wireTime(wall);
    // One second of sound for one second of pictures.
    a.data = std::span<const uint8_t>(audio_.data(), 8000);
    proto::encode(out_, a);
    return flush();
}

bool Session::sendFrame(int camera, int64_t wall) {
    Stream& s = stream_;
    const EncodedLoop& loop = st_.loops[camera];
    // The client gets codec and size once per camera and stream, ahead of the first picture that
    // needs them.
    if (!s.infoSent[camera]) {
        proto::encode(out_, proto::StreamInfo{s.id,
                                              static_cast<uint8_t>(camera),
                                              loop.codec,
                                              static_cast<uint16_t>(loop.width),
                                              static_cast<uint16_t>(loop.height),
                                              {}});
        s.infoSent[camera] = true;
    }
    const int idx = s.loopIndex[camera];
    // The index moves on even when a PTZ picture replaces the loop frame, so ptzPicture() still
    // sees index 0 come round and can hand back to the loop there.
    s.loopIndex[camera] = (idx + 1) % static_cast<int>(loop.frames.size());
    std::span<const uint8_t> data = loop.frames[idx];
    bool key = idx == 0;
    // Searches and backups show the stored loop; only live pictures follow the PTZ head.
    if (!s.search && ptzPicture(camera, idx, key))
        data = ptzFrame_;
    int left = st_.corruptFrames.load();
    // Claims one damaged frame from a count shared by all sessions. With 1 left and two sessions,
    // one exchange succeeds and keeps left at 1; the other reloads 0 and sends its frame unharmed.
    while (left > 0 && !st_.corruptFrames.compare_exchange_weak(left, left - 1)) {
    }
    if (left > 0) {
        // A damaged frame: the same length, no valid start code.
        damaged_.assign(data.size(), 0);
        data = damaged_;
    }
    proto::VideoFrame f;
    f.streamId = s.id;
    f.camera = static_cast<uint8_t>(camera);
    f.flags = key ? 1 : 0;
    f.time = st_.wireTime(wall);
    f.sequence = s.sequence[camera]++;
    f.data = data;
    proto::encode(out_, f);
    return flush();
}

bool Session::sendAudio() {
    if (audio_.empty()) {
        audio_.resize(proto::kAudioFrameBytes);
        // Each camera has its own tone, 400 Hz for camera 0 and 550 Hz for camera 3. The 8160
        // samples of a period hold whole cycles, 408 at 400 Hz and 459 at 450 Hz, so the same
        // block can be repeated without a jump.
        const double hz = 400.0 + 50.0 * stream_.audioCamera;
        for (size_t i = 0; i < audio_.size(); ++i)
            audio_[i] = muLaw(static_cast<int16_t>(8000.0 * std::sin(2.0 * M_PI * hz * i / 8000.0)));
    }
    proto::AudioFrame a;
    a.streamId = stream_.id;
    a.camera = static_cast<uint8_t>(stream_.audioCamera);
    a.time = st_.wireTime(st_.wallNow());
    a.data = audio_;
    proto::encode(out_, a);
    return flush();
}

} // namespace ubo::recorder
