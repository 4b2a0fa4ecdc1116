/*
 * Writes and parses the payloads of the setup messages and computes the keyed proof that goes with
 * a record. Encoders append a framed message to the caller's buffer; decoders read the fields in
 * the same order and return false for a payload that doesn't fit exactly. A record carries no
 * length of its own: its size follows from the kind byte through setupRecordSize.
 */
#include "ubo/protocol/SetupMessages.h"

#include "Framing.h"

#include <cstring>

extern "C" {
#include <libavutil/hmac.h>
}

namespace ubo::proto {

void encode(std::vector<uint8_t>& out, const SetupGet& m) {
    frame(out, MsgType::SetupGet, [&](ByteWriter& w) {
        w.u32(m.requestId);
        w.u8(m.kind);
    });
}

void encode(std::vector<uint8_t>& out, const SetupSet& m) {
    frame(out, MsgType::SetupSet, [&](ByteWriter& w) {
        w.u32(m.requestId);
        w.u8(m.kind);
        w.bytes(m.proof);
        w.bytes(m.record);
    });
}

void encodeSetupRelease(std::vector<uint8_t>& out, uint32_t requestId) {
    frame(out, MsgType::SetupRelease, [&](ByteWriter& w) { w.u32(requestId); });
}

void encodeReplyRecord(std::vector<uint8_t>& out, uint32_t requestId, std::span<const uint8_t> record) {
    frame(out, MsgType::Reply, [&](ByteWriter& w) {
        // Two words, the request id and a zero, come before the record, so it starts 8 bytes into
        // the payload.
        w.u32(requestId);
        w.u32(0);
        w.bytes(record);
    });
}

bool decode(std::span<const uint8_t> p, SetupGet& m) {
    ByteReader r(p);
    m.requestId = r.u32();
    m.kind = r.u8();
    // The payload must be used up exactly and the kind must be known; on false, m may already be
    // partly filled.
    return r.done() && setupRecordSize(m.kind) != 0;
}

bool decode(std::span<const uint8_t> p, SetupSet& m) {
    ByteReader r(p);
    m.requestId = r.u32();
    m.kind = r.u8();
    auto proof = r.bytes(kProofSize);
    // A short payload can yield fewer bytes than asked for, so the copy runs only on a full proof.
    if (proof.size() == kProofSize)
        std::memcpy(m.proof.data(), proof.data(), kProofSize);
    const size_t size = setupRecordSize(m.kind);
    if (!r.ok() || size == 0)
        return false;
    // The size has to be known before this read, which is why the kind is checked first; done()
    // then refuses trailing bytes.
    m.record = r.bytes(size);
    return r.done();
}

Proof setupProof(std::string_view password, const Nonce& serverNonce, const Nonce& clientNonce,
                 std::string_view user, uint32_t requestId, std::span<const uint8_t> record) {
    static constexpr std::string_view kLabel = "ubo-setup-v1";
    Proof out{};
    AVHMAC* h = av_hmac_alloc(AV_HMAC_SHA256);
    if (!h)
        return out;
    // The id is hashed as four bytes, lowest first, whatever the host's byte order: 0x01020304
    // gives 04 03 02 01.
    const uint8_t id[4] = {static_cast<uint8_t>(requestId), static_cast<uint8_t>(requestId >> 8),
                           static_cast<uint8_t>(requestId >> 16), static_cast<uint8_t>(requestId >> 24)};
    av_hmac_init(h, reinterpret_cast<const uint8_t*>(password.data()),
                 static_cast<unsigned>(password.size()));
    // The password is the key, and the order of these updates is part of the result. Both ends
    // must feed the same fields in the same order or their proofs differ.
    av_hmac_update(h, reinterpret_cast<const uint8_t*>(kLabel.data()), static_cast<unsigned>(kLabel.size()));
    av_hmac_update(h, serverNonce.data(), static_cast<unsigned>(serverNonce.size()));
    av_hmac_update(h, clientNonce.data(), static_cast<unsigned>(clientNonce.size()));
    av_hmac_update(h, reinterpret_cast<const uint8_t*>(user.data()), static_cast<unsigned>(user.size()));
    av_hmac_update(h, id, sizeof id);
    av_hmac_update(h, record.data(), static_cast<unsigned>(record.size()));
    av_hmac_final(h, out.data(), static_cast<unsigned>(out.size()));
    av_hmac_free(h);
    return out;
}

} // namespace ubo::proto
