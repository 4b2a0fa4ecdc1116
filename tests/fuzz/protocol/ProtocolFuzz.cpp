// Fuzz target: any byte stream through the message reader, and every payload through every
// decoder. Nothing may crash, read out of bounds or allocate without bound.

#include "ProtocolFuzz.h"

#include "ubo/protocol/Messages.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace ubo::proto;

template <class T> void tryDecode(std::span<const uint8_t> p) {
    T m;
    (void)decode(p, m);
}

void decodeAll(std::span<const uint8_t> p) {
    tryDecode<ServerHello>(p);
    tryDecode<LoginRequest>(p);
    tryDecode<LoginReply>(p);
    tryDecode<SimpleRequest>(p);
    tryDecode<PlayLive>(p);
    tryDecode<PlaySearch>(p);
    tryDecode<GetLog>(p);
    tryDecode<StreamInfo>(p);
    tryDecode<VideoFrame>(p);
    tryDecode<AudioFrame>(p);
    tryDecode<StreamEnd>(p);
    tryDecode<Notify>(p);
    tryDecode<Refused>(p);
    Reply r;
    if (decode(p, r)) {
        tryDecode<ClockReply>(r.body);
        tryDecode<CameraInfoReply>(r.body);
        tryDecode<StreamReply>(r.body);
        tryDecode<LogReply>(r.body);
    }
}

} // namespace

int fuzzProtocol(const uint8_t* data, size_t size) {
    static MessageReader reader; // its buffer is allocated once; streams follow one another
    reader.reset();
    decodeAll(std::span<const uint8_t>(data, size));
    // The same bytes as a stream, fed in uneven pieces.
    size_t fed = 0;
    size_t piece = 1;
    while (fed < size) {
        auto w = reader.writable();
        const size_t n = std::min<size_t>({w.size(), size - fed, piece});
        std::memcpy(w.data(), data + fed, n);
        reader.commit(n);
        fed += n;
        piece = piece * 3 + 1;
        uint16_t type;
        std::span<const uint8_t> payload;
        MessageReader::Status s;
        while ((s = reader.next(type, payload)) == MessageReader::Status::Message)
            decodeAll(payload);
        if (s != MessageReader::Status::NeedMore)
            break;
    }
    return 0;
}
