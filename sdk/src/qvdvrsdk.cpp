// The C entry points: a table of handles to connections. Each call takes its own reference to the
// connection, so dvrClose on one thread never frees what a call on another thread still uses.

#include "qvdvrsdk.h"

#include "DvrConnection.h"
#include "LiveBuffers.h"
#include "VideoDecoder.h"
#include "qvXTime.h"
#include "ubo/protocol/CivilTime.h"
#include "ubo/protocol/Models.h"

#include <csignal>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <sys/eventfd.h>
#include <unistd.h>

extern "C" {
#include <libavutil/frame.h>
}

namespace qvdvr {}

namespace {

using qvdvr::DvrConnection;

constexpr int kMaxHandle = 0x7FFF; // handles share lParam with a camera number in its high 16 bits

std::mutex tableMutex;
std::map<int, std::shared_ptr<DvrConnection>> table; // guarded by tableMutex
int nextHandle = 1;                                  // guarded by tableMutex
// A failed open has no handle to keep its error on, so the code is held per thread and read with
// handle -1.
thread_local int lastOpenError = 0;

// Gives null both for an unknown handle and for one still reserved by a login, so callers treat
// the two alike. The reference is copied under the lock; from then on the connection lives at
// least as long as the caller's copy.
std::shared_ptr<DvrConnection> find(int handle) {
    std::lock_guard lock(tableMutex);
    auto it = table.find(handle);
    return it == table.end() ? nullptr : it->second;
}

// Searches onward from the number after the last one given out, so a closed handle's number is not
// reused at once. After 32767 it wraps to 1, and 0 is never given. When a full round finds every
// number taken, the result is -1.
int reserveHandle() {
    std::lock_guard lock(tableMutex);
    for (int tries = 0; tries < kMaxHandle; ++tries) {
        int h = nextHandle;
        nextHandle = nextHandle >= kMaxHandle ? 1 : nextHandle + 1;
        if (!table.count(h)) {
            table[h] = nullptr; // reserved until the login ends
            return h;
        }
    }
    return -1;
}

// Stores failures only: a success leaves the earlier error readable. A null connection just passes
// rc through, which lets callers report a bad handle and a bad argument in one line.
int finish(const std::shared_ptr<DvrConnection>& c, int rc) {
    if (c && rc != DVR_OK)
        c->lastError = rc;
    return rc;
}

} // namespace

extern "C" {

int dvrSocketStartUp(void) {
    // Writes to a peer that went away must fail, not end the process.
    static std::once_flag once;
    std::call_once(once, [] {
        // SIGPIPE is ignored only while it still has its default action, so a handler the host
        // installed stays in force.
        struct sigaction sa {};
        if (sigaction(SIGPIPE, nullptr, &sa) == 0 && sa.sa_handler == SIG_DFL)
            std::signal(SIGPIPE, SIG_IGN);
    });
    return DVR_OK;
}

int dvrSocketCleanUp(void) {
    return DVR_OK;
}

} // extern "C"

// The token of an abandoned login: an eventfd that turns readable, and stays so, once cancelled;
// the login's waits watch it beside the connection.
struct DvrOpenCancel {
    int fd = -1;
};

namespace {

int openWith(const char* address, int port, const char* user, const char* password,
             const DvrNotifyTarget* target, int timeoutMs, int wakeFd) {
    if (!address || !user || !password || port <= 0 || port > 65535) {
        // Address and port are judged first: a null user with port 0 gives DVR_ERR_CONNECT, the
        // same null user with a usable port DVR_ERR_INVALID_ARG.
        lastOpenError = !address || port <= 0 || port > 65535 ? DVR_ERR_CONNECT : DVR_ERR_INVALID_ARG;
        return -1;
    }
    // Zero or a negative timeout means five seconds here, unlike the frame calls, where it means a
    // poll.
    if (timeoutMs <= 0)
        timeoutMs = 5000;
    // Reserved before the login because the connection is built with its handle. From here on each
    // way out must either fill the entry or erase it, or the number stays taken.
    const int handle = reserveHandle();
    if (handle < 0) {
        lastOpenError = DVR_ERR_NO_MEMORY;
        return -1;
    }
    auto c = std::make_shared<DvrConnection>(handle, target);
    // Runs without tableMutex, since a login may take as long as its timeout and calls on other
    // handles must not wait for it.
    const int rc = c->open(address, port, user, password, timeoutMs, wakeFd);
    // Declared after c, so on failure the lock is released before the connection is destroyed.
    std::lock_guard lock(tableMutex);
    if (rc != DVR_OK) {
        table.erase(handle);
        lastOpenError = rc;
        return -1;
    }
    // Only now can find() return the connection; until this line the handle is refused as invalid.
    table[handle] = c;
    lastOpenError = DVR_OK;
    return handle;
}

} // namespace

extern "C" {

int dvrOpen(const char* address, int port, const char* user, const char* password,
            const DvrNotifyTarget* target, int timeoutMs) {
    // The -1 stands for no descriptor to watch, so this login cannot be cancelled.
    return openWith(address, port, user, password, target, timeoutMs, -1);
}

DvrOpenCancel* dvrNewOpenCancel(void) {
    // Non-blocking, so that a cancel returns at once even if the counter could take no more.
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0)
        return nullptr;
    return new (std::nothrow) DvrOpenCancel{fd};
}

void dvrCancelOpen(DvrOpenCancel* token) {
    if (!token)
        return;
    // An eventfd accepts only 8-byte values, hence the fixed-width type.
    const uint64_t one = 1;
    // Never read back: the token stays readable, so a login that begins later ends at once too.
    [[maybe_unused]] const ssize_t n = ::write(token->fd, &one, sizeof one);
}

// Call this only after every login using the token has returned: the login watches the descriptor
// by number, and a closed number can be given to another file.
void dvrFreeOpenCancel(DvrOpenCancel* token) {
    if (!token)
        return;
    ::close(token->fd);
    delete token;
}

int dvrOpenCancellable(const char* address, int port, const char* user, const char* password,
                       const DvrNotifyTarget* target, int timeoutMs, DvrOpenCancel* token) {
    // A null token makes this the same as dvrOpen.
    return openWith(address, port, user, password, target, timeoutMs, token ? token->fd : -1);
}

// With -1 this must run on the thread that made the open call, as other threads have their own
// value. For a real handle the value belongs to the connection and is shared by all threads;
// reading does not clear it.
int dvrGetLastError(int handle) {
    if (handle == -1)
        return lastOpenError;
    auto c = find(handle);
    return c ? c->lastError.load() : DVR_ERR_INVALID_ARG;
}

int dvrClose(int handle) {
    std::shared_ptr<DvrConnection> c;
    {
        std::lock_guard lock(tableMutex);
        auto it = table.find(handle);
        // A null entry is a login in progress. Refusing it keeps the number reserved until
        // openWith() fills or erases the entry.
        if (it == table.end() || !it->second)
            return DVR_ERR_INVALID_ARG;
        // The entry leaves the table under the lock, so of two threads closing one handle only the
        // first gets the connection and the other gets DVR_ERR_INVALID_ARG.
        c = std::move(it->second);
        table.erase(it);
    }
    // Outside the lock, so a slow close does not hold up other handles. Calls still running on
    // this connection keep the object alive through their own references.
    c->close();
    return DVR_OK;
}

int dvrGetDvrVersion(int handle, int* modelCode, int) {
    auto c = find(handle);
    // When the handle is good but the pointer is null, finish() also records the error on the
    // connection; with a bad handle there is nowhere to record it.
    if (!c || !modelCode)
        return finish(c, DVR_ERR_INVALID_ARG);
    *modelCode = c->model();
    return DVR_OK;
}

int dvrCameraCountForModel(int modelCode) {
    return ubo::proto::cameraCountForModel(modelCode);
}

int dvrGetAccountGroup(int handle, int* group) {
    auto c = find(handle);
    if (!c || !group)
        return finish(c, DVR_ERR_INVALID_ARG);
    *group = c->group();
    return DVR_OK;
}

int dvrGetCameraInfo(int handle, _sDVR_CAMERA_INFO** info) {
    auto c = find(handle);
    if (!c || !info)
        return finish(c, DVR_ERR_INVALID_ARG);
    return finish(c, c->getCameraInfo(info));
}

int dvrCopyCameraInfo(int handle, _sDVR_CAMERA_INFO* info) {
    auto c = find(handle);
    if (!c || !info)
        return finish(c, DVR_ERR_INVALID_ARG);
    return finish(c, c->copyCameraInfo(*info));
}

// zone is written only when the clock request succeeds.
int dvrGetTimezone(int handle, int32_t zone[2]) {
    auto c = find(handle);
    if (!c || !zone)
        return finish(c, DVR_ERR_INVALID_ARG);
    ubo::proto::ClockReply clock;
    int rc = c->getClock(clock);
    if (rc == DVR_OK) {
        zone[0] = clock.zoneA;
        zone[1] = clock.zoneB;
    }
    return finish(c, rc);
}

int dvrGetCurrentTime(int handle, int64_t* utcSeconds) {
    auto c = find(handle);
    if (!c || !utcSeconds)
        return finish(c, DVR_ERR_INVALID_ARG);
    ubo::proto::ClockReply clock;
    int rc = c->getClock(clock);
    if (rc == DVR_OK)
        *utcSeconds = clock.utcSeconds;
    return finish(c, rc);
}

int dvrGetCurrentDTime(int handle, _sDVR_DTIME* now) {
    auto c = find(handle);
    if (!c || !now)
        return finish(c, DVR_ERR_INVALID_ARG);
    ubo::proto::ClockReply clock;
    int rc = c->getClock(clock);
    if (rc == DVR_OK) {
        qvXTime t;
        // The zone goes in before the time, because setTime() applies the offset as it splits the
        // seconds; in the other order the fields would not be in the recorder's local time.
        t.setTimezone(clock.zoneA, clock.zoneB);
        t.setTime(clock.utcSeconds);
        t.toDTime(now);
    }
    return finish(c, rc);
}

int dvrPlayLiveStream(int handle, unsigned cameraMask, uint16_t audioCamera, int) {
    auto c = find(handle);
    if (!c)
        return DVR_ERR_INVALID_ARG;
    return finish(c, c->playLive(cameraMask, audioCamera));
}

int dvrPlaySearchStream(int handle, const _sDVR_DTIME* from, const _sDVR_DTIME* to, unsigned cameraMask,
                        int direction, int speed, int) {
    auto c = find(handle);
    if (!c || !from || !to)
        return finish(c, DVR_ERR_INVALID_ARG);
    return finish(c, c->playSearch(*from, *to, cameraMask, direction, speed));
}

int dvrStopStream(int handle) {
    auto c = find(handle);
    if (!c)
        return DVR_ERR_INVALID_ARG;
    return finish(c, c->stopStream());
}

int dvrPeekFrame(int handle, _sDVR_FRAME_HEADER* header, int timeoutMs) {
    auto c = find(handle);
    if (!c || !header)
        return finish(c, DVR_ERR_INVALID_ARG);
    // A poll that finds nothing is recorded like any failure, so DVR_ERR_NO_FRAME replaces the
    // error an earlier call left for dvrGetLastError.
    return finish(c, c->frames().peek(header, timeoutMs));
}

// A null signal switches the notification off. After the call returns, the old callback is no
// longer running and its context can be freed.
int dvrSetFrameSignal(int handle, void (*signal)(void* context), void* context) {
    auto c = find(handle);
    if (!c)
        return finish(c, DVR_ERR_INVALID_ARG);
    c->frames().setSignal(signal, context);
    return finish(c, DVR_OK);
}

// DVR_FORMAT_YUV420 is the only format accepted, and it is checked even when the next frame turns
// out to be audio. The buffer must hold the header.length bytes that dvrPeekFrame reports.
int dvrGetFrame(int handle, void* buffer, _sDVR_FRAME_HEADER* header, int format, int, int timeoutMs) {
    auto c = find(handle);
    if (!c || !buffer || !header || format != DVR_FORMAT_YUV420)
        return finish(c, DVR_ERR_INVALID_ARG);
    return finish(c, c->frames().take(buffer, header, timeoutMs));
}

// The AVFrame in owner is made on the first call and reused by later ones, so picture must start
// out zeroed and end with dvrReleasePicture. If no frame can be taken, an earlier picture and its
// plane pointers stay as they were.
int dvrTakePicture(int handle, _sDVR_PICTURE* picture, _sDVR_FRAME_HEADER* header, int timeoutMs) {
    auto c = find(handle);
    if (!c || !picture || !header)
        return finish(c, DVR_ERR_INVALID_ARG);
    auto* frame = static_cast<AVFrame*>(picture->owner);
    if (!frame) {
        frame = av_frame_alloc();
        if (!frame)
            return finish(c, DVR_ERR_NO_MEMORY);
        picture->owner = frame;
    }
    const int rc = c->frames().takePicture(frame, header, timeoutMs);
    if (rc != DVR_OK)
        return finish(c, rc);
    // These pointers borrow the owner's buffers: they hold until the next successful take into the
    // same picture, or until its release.
    for (int p = 0; p < 3; ++p) {
        picture->plane[p] = frame->data[p];
        picture->stride[p] = frame->linesize[p];
    }
    picture->width = frame->width;
    picture->height = frame->height;
    return finish(c, DVR_OK);
}

// Needs no handle, since the picture holds its own references to the buffers. A picture without
// data, a layout copyPicture() refuses and a capacity that is too small all give
// DVR_ERR_INVALID_ARG.
int dvrCopyPicture(const _sDVR_PICTURE* picture, void* buffer, uint32_t capacity) {
    const auto* frame = picture ? static_cast<const AVFrame*>(picture->owner) : nullptr;
    if (!frame || !frame->data[0] || !buffer)
        return DVR_ERR_INVALID_ARG;
    int width = 0, height = 0;
    return qvdvr::VideoDecoder::copyPicture(frame, static_cast<uint8_t*>(buffer), capacity, width, height)
               ? DVR_OK
               : DVR_ERR_INVALID_ARG;
}

void dvrReleasePicture(_sDVR_PICTURE* picture) {
    if (!picture)
        return;
    auto* frame = static_cast<AVFrame*>(picture->owner);
    // Only the local copy of the pointer is reset here; clearing the whole struct afterwards also
    // nulls owner, so a second release finds nothing to free.
    av_frame_free(&frame);
    *picture = _sDVR_PICTURE{};
}

int dvrGetNotify(int handle, _sDVR_NOTIFY* notify) {
    auto c = find(handle);
    if (!c || !notify)
        return DVR_ERR_INVALID_ARG;
    // Not passed through finish(), so a program that polls for notifications does not overwrite
    // the connection's last error.
    return c->getNotify(notify);
}

// The buffer returned on success belongs to the caller and goes back through dvrFreeMemory. It is
// set to null before the request, so a failed request does not leave an old pointer there to be
// freed again.
int dvrGetLog(int handle, const _sDVR_DTIME* from, const _sDVR_DTIME* to, unsigned kindMask, int,
              _sDVR_LOG_BUFFER** buffer, int maxEntries) {
    auto c = find(handle);
    if (!c || !from || !to || !buffer)
        return finish(c, DVR_ERR_INVALID_ARG);
    *buffer = nullptr;
    return finish(c, c->getLog(*from, *to, kindMask, maxEntries, buffer));
}

int dvrGetSetupZMT4(int handle, _sDVR_SETUP_ZMT4* record, const char*) {
    auto c = find(handle);
    if (!c || !record)
        return finish(c, DVR_ERR_INVALID_ARG);
    // Kind 1 goes with the ZMT4 record, 2 with QRX8 and 3 with QRX16, here and in the setters
    // below. getSetup() refuses a size that does not belong to the kind. The unnamed string
    // parameter is not used for reading.
    return finish(c, c->getSetup(1, record->bytes, sizeof record->bytes));
}

int dvrGetSetupQRX8(int handle, _sDVR_SETUP_QRX8* record, const char*) {
    auto c = find(handle);
    if (!c || !record)
        return finish(c, DVR_ERR_INVALID_ARG);
    return finish(c, c->getSetup(2, record->bytes, sizeof record->bytes));
}

int dvrGetSetupQRX16(int handle, _sDVR_SETUP_QRX16* record, const char*) {
    auto c = find(handle);
    if (!c || !record)
        return finish(c, DVR_ERR_INVALID_ARG);
    return finish(c, c->getSetup(3, record->bytes, sizeof record->bytes));
}

int dvrSetSetupZMT4(int handle, const _sDVR_SETUP_ZMT4* record, const char* password) {
    auto c = find(handle);
    // The password is required here, unlike in the getters, because setSetup() computes its proof
    // from it.
    if (!c || !record || !password)
        return finish(c, DVR_ERR_INVALID_ARG);
    return finish(c, c->setSetup(1, record->bytes, sizeof record->bytes, password));
}

int dvrSetSetupQRX8(int handle, const _sDVR_SETUP_QRX8* record, const char* password) {
    auto c = find(handle);
    if (!c || !record || !password)
        return finish(c, DVR_ERR_INVALID_ARG);
    return finish(c, c->setSetup(2, record->bytes, sizeof record->bytes, password));
}

int dvrSetSetupQRX16(int handle, const _sDVR_SETUP_QRX16* record, const char* password) {
    auto c = find(handle);
    if (!c || !record || !password)
        return finish(c, DVR_ERR_INVALID_ARG);
    return finish(c, c->setSetup(3, record->bytes, sizeof record->bytes, password));
}

int dvrReleaseSetup(int handle) {
    auto c = find(handle);
    if (!c)
        return DVR_ERR_INVALID_ARG;
    return finish(c, c->releaseSetup());
}

int dvrFreeMemory(void* buffer) {
    if (!buffer)
        return DVR_ERR_INVALID_ARG;
    // Taken off the list before it is freed. In the other order another thread could be given the
    // same address in between and register it, and this call would then strike out the new buffer.
    if (!qvdvr::releaseBuffer(buffer))
        return DVR_ERR_INVALID_ARG; // freed already, or never the library's
    std::free(buffer);
    return DVR_OK;
}

int dvrStartLiveBackup(int handle, const _sDVR_LIVE_BACKUP_ENTRY* entries) {
    auto c = find(handle);
    if (!c || !entries)
        return DVR_ERR_INVALID_ARG;
    return finish(c, c->startLiveBackup(entries));
}

int dvrStopLiveBackup(int handle) {
    auto c = find(handle);
    if (!c)
        return DVR_ERR_INVALID_ARG;
    return finish(c, c->stopLiveBackup());
}

int dvrStartSearchBackup(int handle, const _sDVR_SEARCH_BACKUP_ENTRY* entries) {
    auto c = find(handle);
    if (!c || !entries)
        return DVR_ERR_INVALID_ARG;
    return finish(c, c->startSearchBackup(entries));
}

int dvrStopSearchBackup(int handle) {
    auto c = find(handle);
    if (!c)
        return DVR_ERR_INVALID_ARG;
    return finish(c, c->stopSearchBackup());
}

// The return value only says whether the question could be asked; the state of the backup itself
// arrives through error.
int dvrGetBackupError(int handle, int* error) {
    auto c = find(handle);
    if (!c || !error)
        return finish(c, DVR_ERR_INVALID_ARG);
    *error = c->backupError();
    return DVR_OK;
}

int dvrControlPTZ(int handle, uint16_t camera, int command, uint8_t value, int value2) {
    auto c = find(handle);
    if (!c)
        return DVR_ERR_INVALID_ARG;
    return finish(c, c->controlPtz(camera, command, value, value2));
}

int dvrSendAudio(int handle, const uint8_t* samples, int length, int level) {
    auto c = find(handle);
    // A length of zero or less is refused before the cast to size_t, which would turn -1 into an
    // enormous span.
    if (!c || !samples || length <= 0)
        return DVR_ERR_INVALID_ARG;
    return finish(c, c->sendAudio(std::span<const uint8_t>(samples, static_cast<size_t>(length)), level));
}

int dvrGetStats(int handle, DvrStats* stats) {
    auto c = find(handle);
    if (!c || !stats)
        return DVR_ERR_INVALID_ARG;
    c->stats(*stats);
    return DVR_OK;
}

// Each result is a string literal, so the caller must not free it; a code without a case gets the
// default text, never null.
const char* dvrErrorText(int code) {
    switch (code) {
    case DVR_OK:
        return "success";
    case DVR_ERR_NO_DATA:
        return "nothing recorded or pending";
    case DVR_ERR_INVALID_ARG:
        return "invalid handle or argument";
    case DVR_ERR_CONNECT:
        return "cannot connect: wrong address or port, or the recorder is not running";
    case DVR_ERR_TRANSFER:
        return "the connection failed while transferring data";
    case DVR_ERR_PROTOCOL:
        return "the peer does not speak the recorder protocol";
    case DVR_ERR_USER:
        return "unknown user ID";
    case DVR_ERR_PASSWORD:
        return "wrong password";
    case DVR_ERR_TOO_MANY_CLIENTS:
        return "the recorder's maximum number of remote connections is reached";
    case DVR_ERR_TIMEOUT:
        return "the recorder did not answer in time";
    case DVR_ERR_BACKUP_SESSION:
        return "a backup session of another administrator is in progress";
    case DVR_ERR_REFUSED:
        return "the recorder refused the stream";
    case DVR_ERR_CLOSED:
        return "the connection is closed";
    case DVR_ERR_NO_FRAME:
        return "no frame arrived in time";
    case DVR_ERR_NOT_SUPPORTED:
        return "the recorder does not support this request";
    case DVR_ERR_NO_MEMORY:
        return "out of memory or handles";
    case DVR_ERR_NO_STREAM:
        return "no stream is playing";
    case DVR_ERR_STREAM_BUSY:
        return "the recorder refused the stream: it is busy with setup";
    case DVR_ERR_NO_RIGHT:
        return "the account may not do this";
    case DVR_ERR_LOCKED:
        return "the setup is locked by another client";
    default:
        return "unknown error";
    }
}

} // extern "C"
