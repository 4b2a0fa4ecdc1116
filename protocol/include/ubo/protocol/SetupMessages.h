#pragma once
// The setup messages: reading the recorder's setup record (which takes its setup lock), writing it
// back, and giving the lock back. A read is answered by a Reply whose body is the whole record; a
// write carries the record and a proof of the account's password bound to the session and to the
// record, so the password never travels and a write cannot be replayed on another connection.

#include "ubo/protocol/Auth.h"
#include "ubo/protocol/Messages.h"
#include "ubo/protocol/SetupLayout.h"

namespace ubo::proto {

struct SetupGet {
    uint32_t requestId = 0;
    uint8_t kind = 0; // SetupKind the caller expects
};

struct SetupSet {
    uint32_t requestId = 0;
    uint8_t kind = 0;
    Proof proof{};
    std::span<const uint8_t> record; // exactly the kind's size
};

void encode(std::vector<uint8_t>& out, const SetupGet& m);
void encode(std::vector<uint8_t>& out, const SetupSet& m);
void encodeSetupRelease(std::vector<uint8_t>& out, uint32_t requestId);
void encodeReplyRecord(std::vector<uint8_t>& out, uint32_t requestId, std::span<const uint8_t> record);

bool decode(std::span<const uint8_t> p, SetupGet& m);
bool decode(std::span<const uint8_t> p, SetupSet& m);

// The proof a write carries: HMAC-SHA256 keyed by the password over the login's two nonces, the
// user, the request id and the record.
Proof setupProof(std::string_view password, const Nonce& serverNonce, const Nonce& clientNonce,
                 std::string_view user, uint32_t requestId, std::span<const uint8_t> record);

} // namespace ubo::proto
