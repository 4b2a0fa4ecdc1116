#pragma once
// Challenge-response login: the recorder sends a fresh nonce, the client answers with an HMAC-SHA256
// keyed by the password over both nonces and the user name, so the password never travels.

#include "ubo/protocol/Messages.h"

#include <array>
#include <string_view>

namespace ubo::proto {

using Nonce = std::array<uint8_t, kNonceSize>;
using Proof = std::array<uint8_t, kProofSize>;

// Fills a nonce from the system's random source; false when none is available.
bool makeNonce(Nonce& out);

Proof loginProof(std::string_view password, const Nonce& serverNonce, const Nonce& clientNonce,
                 std::string_view user);

// Compares in time independent of where the proofs differ.
bool proofsEqual(const Proof& a, const Proof& b);

} // namespace ubo::proto
