#pragma once
// How every message is framed, for the encoders of this library only.

#include "ubo/protocol/ByteIo.h"
#include "ubo/protocol/Messages.h"

#include <cstdint>
#include <vector>

namespace ubo::proto {

// Writes the header with a zero length, runs body, then patches the length in.
template <class F> void frame(std::vector<uint8_t>& out, MsgType type, F&& body) {
    ByteWriter w(out);
    w.u32(kMagic);
    w.u8(kVersion);
    w.u8(0);
    w.u16(static_cast<uint16_t>(type));
    const size_t lenAt = w.size();
    w.u32(0);
    const size_t start = w.size();
    body(w);
    w.patchU32(lenAt, static_cast<uint32_t>(w.size() - start));
}

} // namespace ubo::proto
