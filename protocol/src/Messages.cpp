#include "ubo/protocol/Messages.h"

#include "Framing.h"

#include "ubo/protocol/CivilTime.h"

#include <cstring>

namespace ubo::proto {

namespace {

constexpr uint32_t kSmallLimit = 8 * 1024;

void putTime(ByteWriter& w, const WireTime& t) {
    w.u16(t.year);
    w.u8(t.month);
    w.u8(t.day);
    w.u8(t.hour);
    w.u8(t.minute);
    w.u8(t.second);
    w.i32(t.zoneA);
    w.i32(t.zoneB);
}

WireTime getTime(ByteReader& r) {
    WireTime t;
    t.year = r.u16();
    t.month = r.u8();
    t.day = r.u8();
    t.hour = r.u8();
    t.minute = r.u8();
    t.second = r.u8();
    t.zoneA = r.i32();
    t.zoneB = r.i32();
    return t;
}

template <size_t N> void getArray(ByteReader& r, std::array<uint8_t, N>& a) {
    auto b = r.bytes(N);
    if (b.size() == N)
        std::memcpy(a.data(), b.data(), N);
}

bool isValidSpeed(unsigned s) {
    return s >= 1 && s <= 64 && (s & (s - 1)) == 0;
}

bool hasNoNul(const std::string& s) {
    return s.find('\0') == std::string::npos;
}

void putReplyHead(ByteWriter& w, uint32_t id, uint32_t result) {
    w.u32(id);
    w.u32(result);
}

} // namespace

uint32_t maxPayloadFor(uint16_t type) {
    switch (static_cast<MsgType>(type)) {
    case MsgType::VideoFrame:
        return kMaxPayload;
    case MsgType::StreamInfo:
    case MsgType::AudioFrame:
    case MsgType::AudioIn:
        return 16 * 1024;
    case MsgType::Reply: // the largest body is a setup record
    case MsgType::SetupSet:
        return 64 * 1024;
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
    case MsgType::SetupRelease:
    case MsgType::BackupCameraEnd:
    case MsgType::StreamEnd:
    case MsgType::Notify:
    case MsgType::Refused:
        return kSmallLimit;
    }
    return kMaxPayload;
}

bool isValidTime(const WireTime& t) {
    CivilTime c{t.year, t.month, t.day, t.hour, t.minute, t.second};
    return isValidCivil(c) && isValidZone(t.zoneA, t.zoneB);
}

// ---- encoders ----

void encode(std::vector<uint8_t>& out, const ServerHello& m) {
    frame(out, MsgType::ServerHello, [&](ByteWriter& w) {
        w.u16(m.protocolVersion);
        w.bytes(m.nonce);
        w.str(m.name);
    });
}

void encode(std::vector<uint8_t>& out, const LoginRequest& m) {
    frame(out, MsgType::LoginRequest, [&](ByteWriter& w) {
        w.u16(m.protocolVersion);
        w.str(m.user);
        w.bytes(m.clientNonce);
        w.bytes(m.proof);
    });
}

void encode(std::vector<uint8_t>& out, const LoginReply& m) {
    frame(out, MsgType::LoginReply, [&](ByteWriter& w) {
        w.u32(m.result);
        w.u32(m.model);
        w.u32(m.group);
        w.u8(m.standard);
        w.u8(m.cameras);
    });
}

void encode(std::vector<uint8_t>& out, MsgType type, const SimpleRequest& m) {
    frame(out, type, [&](ByteWriter& w) { w.u32(m.requestId); });
}

void encode(std::vector<uint8_t>& out, const PlayLive& m) {
    frame(out, MsgType::PlayLive, [&](ByteWriter& w) {
        w.u32(m.requestId);
        w.u16(m.mask);
        w.u16(m.audioCamera);
    });
}

void encode(std::vector<uint8_t>& out, const PlaySearch& m) {
    frame(out, MsgType::PlaySearch, [&](ByteWriter& w) {
        w.u32(m.requestId);
        putTime(w, m.from);
        putTime(w, m.to);
        w.u16(m.mask);
        w.u8(m.direction);
        w.u8(m.speed);
    });
}

void encode(std::vector<uint8_t>& out, const SearchBackup& m) {
    frame(out, MsgType::SearchBackup, [&](ByteWriter& w) {
        w.u32(m.requestId);
        w.u16(m.mask);
        w.u16(m.audioMask);
        for (int c = 0; c < kMaxCameras; ++c)
            if (m.mask & (1u << c)) {
                putTime(w, m.from[c]);
                putTime(w, m.to[c]);
            }
    });
}

void encode(std::vector<uint8_t>& out, const BackupCameraEnd& m) {
    frame(out, MsgType::BackupCameraEnd, [&](ByteWriter& w) {
        w.u32(m.streamId);
        w.u8(m.camera);
        w.u8(m.hadData);
    });
}

void encode(std::vector<uint8_t>& out, const ControlPtz& m) {
    frame(out, MsgType::ControlPtz, [&](ByteWriter& w) {
        w.u32(m.requestId);
        w.u16(m.camera);
        w.u8(m.command);
        w.u8(m.value);
        w.u8(m.value2);
    });
}

void encode(std::vector<uint8_t>& out, const AudioIn& m) {
    frame(out, MsgType::AudioIn, [&](ByteWriter& w) {
        w.u8(m.level);
        w.u16(static_cast<uint16_t>(m.data.size()));
        w.bytes(m.data);
    });
}

void encode(std::vector<uint8_t>& out, const GetLog& m) {
    frame(out, MsgType::GetLog, [&](ByteWriter& w) {
        w.u32(m.requestId);
        putTime(w, m.from);
        putTime(w, m.to);
        w.u32(m.kindMask);
        w.u16(m.maxEntries);
    });
}

void encodeReply(std::vector<uint8_t>& out, uint32_t id, uint32_t result) {
    frame(out, MsgType::Reply, [&](ByteWriter& w) { putReplyHead(w, id, result); });
}

void encodeReply(std::vector<uint8_t>& out, uint32_t id, const ClockReply& m) {
    frame(out, MsgType::Reply, [&](ByteWriter& w) {
        putReplyHead(w, id, 0);
        w.i64(m.utcSeconds);
        w.i32(m.zoneA);
        w.i32(m.zoneB);
    });
}

void encodeReply(std::vector<uint8_t>& out, uint32_t id, const CameraInfoReply& m) {
    frame(out, MsgType::Reply, [&](ByteWriter& w) {
        putReplyHead(w, id, 0);
        w.u8(m.count);
        w.u8(m.standard);
        for (int i = 0; i < m.count && i < kMaxCameras; ++i) {
            w.bytes(std::span(reinterpret_cast<const uint8_t*>(m.cameras[i].title.data()), kTitleLen));
            w.u8(m.cameras[i].covert);
        }
    });
}

void encodeReply(std::vector<uint8_t>& out, uint32_t id, const StreamReply& m) {
    frame(out, MsgType::Reply, [&](ByteWriter& w) {
        putReplyHead(w, id, 0);
        w.u32(m.streamId);
    });
}

void encodeReply(std::vector<uint8_t>& out, uint32_t id, const LogReply& m) {
    frame(out, MsgType::Reply, [&](ByteWriter& w) {
        putReplyHead(w, id, 0);
        w.u16(m.count);
        for (int i = 0; i < m.count && i < kMaxLogEntries; ++i) {
            const LogEntry& e = m.entries[i];
            putTime(w, e.time);
            w.i32(e.camera);
            w.u16(e.kind);
            w.u16(e.code);
            w.u16(e.subCode);
            w.u8(e.extra);
        }
    });
}

void encode(std::vector<uint8_t>& out, const StreamInfo& m) {
    frame(out, MsgType::StreamInfo, [&](ByteWriter& w) {
        w.u32(m.streamId);
        w.u8(m.camera);
        w.u8(static_cast<uint8_t>(m.codec));
        w.u16(m.width);
        w.u16(m.height);
        w.u16(static_cast<uint16_t>(m.extradata.size()));
        w.bytes(m.extradata);
    });
}

void encode(std::vector<uint8_t>& out, const VideoFrame& m) {
    frame(out, MsgType::VideoFrame, [&](ByteWriter& w) {
        w.u32(m.streamId);
        w.u8(m.camera);
        w.u8(m.flags);
        putTime(w, m.time);
        w.u32(m.sequence);
        w.u32(static_cast<uint32_t>(m.data.size()));
        w.bytes(m.data);
    });
}

void encode(std::vector<uint8_t>& out, const AudioFrame& m) {
    frame(out, MsgType::AudioFrame, [&](ByteWriter& w) {
        w.u32(m.streamId);
        w.u8(m.camera);
        putTime(w, m.time);
        w.u16(static_cast<uint16_t>(m.data.size()));
        w.bytes(m.data);
    });
}

void encode(std::vector<uint8_t>& out, const StreamEnd& m) {
    frame(out, MsgType::StreamEnd, [&](ByteWriter& w) {
        w.u32(m.streamId);
        w.u32(m.reason);
    });
}

void encode(std::vector<uint8_t>& out, const Notify& m) {
    frame(out, MsgType::Notify, [&](ByteWriter& w) {
        w.u32(m.code);
        w.u32(m.detail);
        w.u8(m.closing);
    });
}

void encode(std::vector<uint8_t>& out, const Refused& m) {
    frame(out, MsgType::Refused, [&](ByteWriter& w) {
        w.u16(m.type);
        w.u32(m.code);
    });
}

// ---- decoders ----

bool decode(std::span<const uint8_t> p, ServerHello& m) {
    ByteReader r(p);
    m.protocolVersion = r.u16();
    getArray(r, m.nonce);
    m.name = r.str(kMaxNameLen);
    return r.done() && m.protocolVersion >= 1 && hasNoNul(m.name);
}

bool decode(std::span<const uint8_t> p, LoginRequest& m) {
    ByteReader r(p);
    m.protocolVersion = r.u16();
    m.user = r.str(kMaxUserLen);
    getArray(r, m.clientNonce);
    getArray(r, m.proof);
    return r.done() && m.protocolVersion >= 1 && hasNoNul(m.user);
}

bool decode(std::span<const uint8_t> p, LoginReply& m) {
    ByteReader r(p);
    m.result = r.u32();
    m.model = r.u32();
    m.group = r.u32();
    m.standard = r.u8();
    m.cameras = r.u8();
    if (!r.done() || m.standard > 1)
        return false;
    // A refused login carries no recorder description.
    return m.result != 0 || (m.cameras >= 1 && m.cameras <= kMaxCameras && m.group >= 1 && m.group <= 3);
}

bool decode(std::span<const uint8_t> p, SimpleRequest& m) {
    ByteReader r(p);
    m.requestId = r.u32();
    return r.done();
}

bool decode(std::span<const uint8_t> p, PlayLive& m) {
    ByteReader r(p);
    m.requestId = r.u32();
    m.mask = r.u16();
    m.audioCamera = r.u16();
    return r.done() && m.mask != 0 && (m.audioCamera < kMaxCameras || m.audioCamera == kNoAudioCamera);
}

bool decode(std::span<const uint8_t> p, PlaySearch& m) {
    ByteReader r(p);
    m.requestId = r.u32();
    m.from = getTime(r);
    m.to = getTime(r);
    m.mask = r.u16();
    m.direction = r.u8();
    m.speed = r.u8();
    return r.done() && m.mask != 0 && m.direction <= 1 && isValidSpeed(m.speed);
}

bool decode(std::span<const uint8_t> p, GetLog& m) {
    ByteReader r(p);
    m.requestId = r.u32();
    m.from = getTime(r);
    m.to = getTime(r);
    m.kindMask = r.u32();
    m.maxEntries = r.u16();
    return r.done() && m.maxEntries >= 1 && m.maxEntries <= kMaxLogEntries;
}

bool decode(std::span<const uint8_t> p, ControlPtz& m) {
    ByteReader r(p);
    m.requestId = r.u32();
    m.camera = r.u16();
    m.command = r.u8();
    m.value = r.u8();
    m.value2 = r.u8();
    // The camera is checked against the recorder's own count by the recorder; a speed above the
    // top one would only be a wrong number, not a wrong message, and is checked there too.
    return r.done() && m.camera < kMaxCameras && m.command <= kPtzLastCommand;
}

bool decode(std::span<const uint8_t> p, Reply& m) {
    ByteReader r(p);
    m.requestId = r.u32();
    m.result = r.u32();
    m.body = r.rest();
    // A failed request carries no answer.
    return r.ok() && (m.result == 0 || m.body.empty());
}

bool decode(std::span<const uint8_t> body, ClockReply& m) {
    ByteReader r(body);
    m.utcSeconds = r.i64();
    m.zoneA = r.i32();
    m.zoneB = r.i32();
    return r.done() && m.utcSeconds >= 0 && m.utcSeconds < 253402300800LL && isValidZone(m.zoneA, m.zoneB);
}

bool decode(std::span<const uint8_t> body, CameraInfoReply& m) {
    ByteReader r(body);
    m.count = r.u8();
    m.standard = r.u8();
    if (!r.ok() || m.count > kMaxCameras || m.standard > 1)
        return false;
    m.cameras = {};
    for (int i = 0; i < m.count; ++i) {
        auto t = r.bytes(kTitleLen);
        if (t.size() == kTitleLen)
            std::memcpy(m.cameras[i].title.data(), t.data(), kTitleLen);
        m.cameras[i].covert = r.u8();
        if (m.cameras[i].covert > 1)
            r.fail();
    }
    return r.done();
}

bool decode(std::span<const uint8_t> body, StreamReply& m) {
    ByteReader r(body);
    m.streamId = r.u32();
    return r.done();
}

bool decode(std::span<const uint8_t> body, LogReply& m) {
    ByteReader r(body);
    m.count = r.u16();
    if (!r.ok() || m.count > kMaxLogEntries)
        return false;
    for (int i = 0; i < m.count; ++i) {
        LogEntry& e = m.entries[i];
        e.time = getTime(r);
        e.camera = r.i32();
        e.kind = r.u16();
        e.code = r.u16();
        e.subCode = r.u16();
        e.extra = r.u8();
    }
    return r.done();
}

bool decode(std::span<const uint8_t> p, StreamInfo& m) {
    ByteReader r(p);
    m.streamId = r.u32();
    m.camera = r.u8();
    const uint8_t codec = r.u8();
    m.width = r.u16();
    m.height = r.u16();
    const size_t extraLen = r.u16();
    if (extraLen > kMaxExtradata)
        return false;
    m.extradata = r.bytes(extraLen);
    m.codec = static_cast<Codec>(codec);
    return r.done() && m.camera < kMaxCameras && (codec == 1 || codec == 2) && m.width >= 16 &&
           m.width <= kMaxWidth && m.height >= 16 && m.height <= kMaxHeight && m.width % 2 == 0 &&
           m.height % 2 == 0;
}

bool decode(std::span<const uint8_t> p, VideoFrame& m) {
    ByteReader r(p);
    m.streamId = r.u32();
    m.camera = r.u8();
    m.flags = r.u8();
    m.time = getTime(r);
    m.sequence = r.u32();
    const size_t len = r.u32();
    if (len == 0 || len > kMaxVideoData)
        return false;
    m.data = r.bytes(len);
    return r.done() && m.camera < kMaxCameras && m.flags <= 1;
}

bool decode(std::span<const uint8_t> p, AudioIn& m) {
    ByteReader r(p);
    m.level = r.u8();
    const size_t len = r.u16();
    if (len == 0 || len > kMaxAudioInBytes)
        return false;
    m.data = r.bytes(len);
    return r.done() && m.level <= 100;
}

bool decode(std::span<const uint8_t> p, AudioFrame& m) {
    ByteReader r(p);
    m.streamId = r.u32();
    m.camera = r.u8();
    m.time = getTime(r);
    const size_t len = r.u16();
    if (len == 0 || len > kAudioFrameBytes)
        return false;
    m.data = r.bytes(len);
    return r.done() && m.camera < kMaxCameras;
}

bool decode(std::span<const uint8_t> p, SearchBackup& m) {
    ByteReader r(p);
    m.requestId = r.u32();
    m.mask = r.u16();
    m.audioMask = r.u16();
    bool valid = true;
    for (int c = 0; c < kMaxCameras; ++c) {
        m.from[c] = m.to[c] = WireTime{};
        if (m.mask & (1u << c)) {
            m.from[c] = getTime(r);
            m.to[c] = getTime(r);
            valid = valid && isValidTime(m.from[c]) && isValidTime(m.to[c]);
        }
    }
    return r.done() && m.mask != 0 && (m.audioMask & ~m.mask) == 0 && valid;
}

bool decode(std::span<const uint8_t> p, BackupCameraEnd& m) {
    ByteReader r(p);
    m.streamId = r.u32();
    m.camera = r.u8();
    m.hadData = r.u8();
    return r.done() && m.camera < kMaxCameras && m.hadData <= 1;
}

bool decode(std::span<const uint8_t> p, StreamEnd& m) {
    ByteReader r(p);
    m.streamId = r.u32();
    m.reason = r.u32();
    return r.done();
}

bool decode(std::span<const uint8_t> p, Notify& m) {
    ByteReader r(p);
    m.code = r.u32();
    m.detail = r.u32();
    m.closing = r.u8();
    return r.done() && m.closing <= 1;
}

bool decode(std::span<const uint8_t> p, Refused& m) {
    ByteReader r(p);
    m.type = r.u16();
    m.code = r.u32();
    return r.done();
}

// ---- reader ----

MessageReader::MessageReader() : buf_(kHeaderSize + kMaxPayload) {}

std::span<uint8_t> MessageReader::writable() {
    if (begin_ > 0) {
        std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    return std::span<uint8_t>(buf_.data() + end_, buf_.size() - end_);
}

void MessageReader::commit(size_t n) {
    end_ += std::min(n, buf_.size() - end_);
}

MessageReader::Status MessageReader::next(uint16_t& type, std::span<const uint8_t>& payload) {
    const size_t avail = end_ - begin_;
    if (avail < kHeaderSize)
        return Status::NeedMore;
    ByteReader r(std::span<const uint8_t>(buf_.data() + begin_, kHeaderSize));
    const uint32_t magic = r.u32();
    const uint8_t version = r.u8();
    const uint8_t flags = r.u8();
    type = r.u16();
    const uint32_t len = r.u32();
    if (magic != kMagic)
        return Status::BadMagic;
    if (version != kVersion || flags != 0)
        return Status::BadVersion;
    if (len > maxPayloadFor(type))
        return Status::TooLong;
    if (avail < kHeaderSize + len)
        return Status::NeedMore;
    payload = std::span<const uint8_t>(buf_.data() + begin_ + kHeaderSize, len);
    begin_ += kHeaderSize + len;
    return Status::Message;
}

} // namespace ubo::proto
