#pragma once
// The wire format between qvdvrsdk and a recorder.
//
// Every message is a 12-byte header followed by its payload:
//   u32 magic "UBOP", u8 version, u8 flags (0), u16 type, u32 payload length
// all little-endian. Each type has its own payload limit, so a reader never holds more than one
// bounded message. A decoder accepts a payload only when every field is in range and nothing is
// left over; anything else is malformed and ends the connection. A well-formed message of a type
// the receiver does not know is answered with Refused and the connection goes on, so newer peers
// (backup, PTZ, audio, setup) can probe an older one.

#include "ubo/protocol/ByteIo.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ubo::proto {

constexpr uint32_t kMagic = 0x504F4255; // "UBOP"
constexpr uint8_t kVersion = 1;
constexpr size_t kHeaderSize = 12;
constexpr size_t kNonceSize = 32;
constexpr size_t kProofSize = 32;
constexpr size_t kMaxUserLen = 31;
constexpr size_t kMaxNameLen = 63;
constexpr size_t kTitleLen = 13;
constexpr int kMaxCameras = 16;
constexpr int kMaxLogEntries = 100;
constexpr int kMaxWidth = 704;
constexpr int kMaxHeight = 576;
constexpr size_t kMaxVideoData = 1024 * 1024;
constexpr size_t kMaxExtradata = 1024;
constexpr size_t kAudioFrameBytes = 8160;
// The largest payload any type may have; the reader's buffer is sized for it once.
constexpr uint32_t kMaxPayload = static_cast<uint32_t>(kMaxVideoData + 64);
constexpr uint16_t kNoAudioCamera = 0xFFFF;

enum class MsgType : uint16_t {
    ServerHello = 0x0001,  // recorder -> client, first message
    LoginRequest = 0x0002, // client -> recorder
    LoginReply = 0x0003,   // recorder -> client
    GetClock = 0x0101,     // requests, client -> recorder; each is answered by one Reply
    GetCameraInfo = 0x0102,
    PlayLive = 0x0103,
    PlaySearch = 0x0104,
    StopStream = 0x0105,
    GetLog = 0x0106,
    SearchBackup = 0x0107, // answered by a Reply with a StreamReply; the stream carries the backup
    ControlPtz = 0x0108,   // answered by a Reply without a body
    AudioIn = 0x0109,      // client -> recorder, sound for the recorder's loudspeaker; not answered
    SetupGet = 0x0120,     // setup record and lock (SetupMessages.h)
    SetupSet = 0x0121,
    SetupRelease = 0x0122, // a SimpleRequest
    Reply = 0x0200,
    StreamInfo = 0x0300, // recorder -> client, before a camera's first frame of a stream
    VideoFrame = 0x0301,
    AudioFrame = 0x0302,
    StreamEnd = 0x0303,
    BackupCameraEnd = 0x0304, // recorder -> client, one camera of a backup stream is complete
    Notify = 0x0400,          // recorder -> client, an event
    Refused = 0x0500,         // either way: the answer to a message type the receiver does not know
};

// Payload limit of a message type; types this version does not know get the general limit.
uint32_t maxPayloadFor(uint16_t type);

enum class Codec : uint8_t { Mpeg4 = 1, H264 = 2 };

// A date-time as the recorder shows it: wall-clock fields under its zone pair. 0xFFFF / 0xFF mark
// fields that are not set.
struct WireTime {
    uint16_t year = 0xFFFF;
    uint8_t month = 0xFF, day = 0xFF, hour = 0xFF, minute = 0xFF, second = 0xFF;
    int32_t zoneA = 0, zoneB = 0;
    bool operator==(const WireTime&) const = default;
};
bool isValidTime(const WireTime& t);

struct ServerHello {
    uint16_t protocolVersion = kVersion;
    std::array<uint8_t, kNonceSize> nonce{};
    std::string name;
};

struct LoginRequest {
    uint16_t protocolVersion = kVersion;
    std::string user;
    std::array<uint8_t, kNonceSize> clientNonce{};
    std::array<uint8_t, kProofSize> proof{};
};

struct LoginReply {
    uint32_t result = 0;
    uint32_t model = 0;
    uint32_t group = 0;
    uint8_t standard = 0; // 0 NTSC, 1 PAL
    uint8_t cameras = 0;
};

// Requests: the id pairs a request with its Reply.
struct SimpleRequest { // GetClock, GetCameraInfo, StopStream
    uint32_t requestId = 0;
};
struct PlayLive {
    uint32_t requestId = 0;
    uint16_t mask = 0;
    uint16_t audioCamera = kNoAudioCamera;
};
struct PlaySearch {
    uint32_t requestId = 0;
    WireTime from, to;
    uint16_t mask = 0;
    uint8_t direction = 1; // 1 forward, 0 backward
    uint8_t speed = 1;     // 1, 2, 4 ... 64
};
struct GetLog {
    uint32_t requestId = 0;
    WireTime from, to;
    uint32_t kindMask = 0;
    uint16_t maxEntries = kMaxLogEntries;
};

// A pan/tilt/zoom command for one camera. value is a speed (0-9) for the moves, a preset (0-255)
// for store, recall and the first of a swing; value2 is a swing's second preset, else 0.
constexpr uint8_t kPtzLastCommand = 11;
constexpr uint8_t kPtzMaxSpeed = 9;
struct ControlPtz {
    uint32_t requestId = 0;
    uint16_t camera = 0;
    uint8_t command = 0;
    uint8_t value = 0;
    uint8_t value2 = 0;
};

// Sound the operator speaks to the recorder's site: mu-law, 8 kHz, mono. Not answered, so a
// talking client never waits on the recorder. `level` is the sender's loudness (0-100).
constexpr size_t kMaxAudioInBytes = 8160;
struct AudioIn {
    uint8_t level = 100;
    std::span<const uint8_t> data;
};

// The recorded ranges of the cameras of mask, sent without pacing. Ranges are inclusive and
// listed for the set bits of mask in camera order.
struct SearchBackup {
    uint32_t requestId = 0;
    uint16_t mask = 0;
    uint16_t audioMask = 0; // cameras whose sound goes with their pictures
    std::array<WireTime, kMaxCameras> from{}, to{};
};

struct Reply {
    uint32_t requestId = 0;
    uint32_t result = 0;
    std::span<const uint8_t> body; // the request's answer when result is 0
};

// Reply bodies.
struct ClockReply {
    int64_t utcSeconds = 0;
    int32_t zoneA = 0, zoneB = 0;
};
struct CameraEntry {
    std::array<char, kTitleLen> title{}; // NUL-padded
    uint8_t covert = 0;
};
struct CameraInfoReply {
    uint8_t count = 0;
    uint8_t standard = 0;
    std::array<CameraEntry, kMaxCameras> cameras{};
};
struct StreamReply {
    uint32_t streamId = 0;
};
struct LogEntry {
    WireTime time;
    int32_t camera = 0;
    uint16_t kind = 0, code = 0, subCode = 0;
    uint8_t extra = 0;
    bool operator==(const LogEntry&) const = default;
};
struct LogReply {
    uint16_t count = 0;
    std::array<LogEntry, kMaxLogEntries> entries{};
};

struct StreamInfo {
    uint32_t streamId = 0;
    uint8_t camera = 0;
    Codec codec = Codec::Mpeg4;
    uint16_t width = 0, height = 0;
    std::span<const uint8_t> extradata;
};
struct VideoFrame {
    uint32_t streamId = 0;
    uint8_t camera = 0;
    uint8_t flags = 0; // bit 0: key frame
    WireTime time;
    uint32_t sequence = 0;
    std::span<const uint8_t> data;
};
struct AudioFrame {
    uint32_t streamId = 0;
    uint8_t camera = 0;
    WireTime time;
    std::span<const uint8_t> data; // mu-law, at most 8160 bytes
};
struct StreamEnd {
    uint32_t streamId = 0;
    uint32_t reason = 0; // 0 reached the end of the range
};
// Reasons of a StreamEnd.
constexpr uint32_t kStreamEndReached = 0;
constexpr uint32_t kStreamEndBackupFailed = 2;
struct BackupCameraEnd {
    uint32_t streamId = 0;
    uint8_t camera = 0;
    uint8_t hadData = 0; // 0: nothing recorded in the camera's range
};
struct Notify {
    uint32_t code = 0;
    uint32_t detail = 0;
    uint8_t closing = 0; // 1: the recorder closes the connection after this message
};
struct Refused {
    uint16_t type = 0;
    uint32_t code = 0;
};

// Encoders append one whole message (header and payload) to out.
void encode(std::vector<uint8_t>& out, const ServerHello& m);
void encode(std::vector<uint8_t>& out, const LoginRequest& m);
void encode(std::vector<uint8_t>& out, const LoginReply& m);
void encode(std::vector<uint8_t>& out, MsgType simpleRequestType, const SimpleRequest& m);
void encode(std::vector<uint8_t>& out, const PlayLive& m);
void encode(std::vector<uint8_t>& out, const PlaySearch& m);
void encode(std::vector<uint8_t>& out, const GetLog& m);
void encode(std::vector<uint8_t>& out, const SearchBackup& m);
void encode(std::vector<uint8_t>& out, const BackupCameraEnd& m);
void encode(std::vector<uint8_t>& out, const ControlPtz& m);
void encode(std::vector<uint8_t>& out, const AudioIn& m);
void encodeReply(std::vector<uint8_t>& out, uint32_t requestId, uint32_t result);
void encodeReply(std::vector<uint8_t>& out, uint32_t requestId, const ClockReply& m);
void encodeReply(std::vector<uint8_t>& out, uint32_t requestId, const CameraInfoReply& m);
void encodeReply(std::vector<uint8_t>& out, uint32_t requestId, const StreamReply& m);
void encodeReply(std::vector<uint8_t>& out, uint32_t requestId, const LogReply& m);
void encode(std::vector<uint8_t>& out, const StreamInfo& m);
void encode(std::vector<uint8_t>& out, const VideoFrame& m);
void encode(std::vector<uint8_t>& out, const AudioFrame& m);
void encode(std::vector<uint8_t>& out, const StreamEnd& m);
void encode(std::vector<uint8_t>& out, const Notify& m);
void encode(std::vector<uint8_t>& out, const Refused& m);

// Decoders take a payload (without the header) and succeed only on a well-formed, in-range
// message. Spans in the result point into the payload.
bool decode(std::span<const uint8_t> p, ServerHello& m);
bool decode(std::span<const uint8_t> p, LoginRequest& m);
bool decode(std::span<const uint8_t> p, LoginReply& m);
bool decode(std::span<const uint8_t> p, SimpleRequest& m);
bool decode(std::span<const uint8_t> p, PlayLive& m);
bool decode(std::span<const uint8_t> p, PlaySearch& m);
bool decode(std::span<const uint8_t> p, GetLog& m);
bool decode(std::span<const uint8_t> p, SearchBackup& m);
bool decode(std::span<const uint8_t> p, BackupCameraEnd& m);
bool decode(std::span<const uint8_t> p, ControlPtz& m);
bool decode(std::span<const uint8_t> p, AudioIn& m);
bool decode(std::span<const uint8_t> p, Reply& m);
bool decode(std::span<const uint8_t> body, ClockReply& m);
bool decode(std::span<const uint8_t> body, CameraInfoReply& m);
bool decode(std::span<const uint8_t> body, StreamReply& m);
bool decode(std::span<const uint8_t> body, LogReply& m);
bool decode(std::span<const uint8_t> p, StreamInfo& m);
bool decode(std::span<const uint8_t> p, VideoFrame& m);
bool decode(std::span<const uint8_t> p, AudioFrame& m);
bool decode(std::span<const uint8_t> p, StreamEnd& m);
bool decode(std::span<const uint8_t> p, Notify& m);
bool decode(std::span<const uint8_t> p, Refused& m);

// Splits a byte stream into messages. The buffer is allocated once for the largest message; a
// header with a wrong magic or version, or a length above the type's limit, is an error and the
// stream cannot continue.
class MessageReader {
public:
    enum class Status { NeedMore, Message, BadMagic, BadVersion, TooLong };

    MessageReader();
    // Room to read into; never empty while no error was returned.
    std::span<uint8_t> writable();
    void commit(size_t n);
    // Next whole message. type and payload stay valid until the next call of writable().
    Status next(uint16_t& type, std::span<const uint8_t>& payload);
    size_t buffered() const { return end_ - begin_; }
    // Forgets everything buffered (a new stream), keeping the buffer.
    void reset() { begin_ = end_ = 0; }

private:
    std::vector<uint8_t> buf_;
    size_t begin_ = 0;
    size_t end_ = 0;
};

} // namespace ubo::proto
