#include "ubo/protocol/Auth.h"

#include <sys/random.h>

extern "C" {
#include <libavutil/hmac.h>
}

namespace ubo::proto {

bool makeNonce(Nonce& out) {
    size_t got = 0;
    while (got < out.size()) {
        ssize_t n = getrandom(out.data() + got, out.size() - got, 0);
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

Proof loginProof(std::string_view password, const Nonce& serverNonce, const Nonce& clientNonce,
                 std::string_view user) {
    static constexpr std::string_view kLabel = "ubo-login-v1";
    Proof out{};
    AVHMAC* h = av_hmac_alloc(AV_HMAC_SHA256);
    if (!h)
        return out;
    av_hmac_init(h, reinterpret_cast<const uint8_t*>(password.data()),
                 static_cast<unsigned>(password.size()));
    av_hmac_update(h, reinterpret_cast<const uint8_t*>(kLabel.data()), static_cast<unsigned>(kLabel.size()));
    av_hmac_update(h, serverNonce.data(), static_cast<unsigned>(serverNonce.size()));
    av_hmac_update(h, clientNonce.data(), static_cast<unsigned>(clientNonce.size()));
    av_hmac_update(h, reinterpret_cast<const uint8_t*>(user.data()), static_cast<unsigned>(user.size()));
    av_hmac_final(h, out.data(), static_cast<unsigned>(out.size()));
    av_hmac_free(h);
    return out;
}

bool proofsEqual(const Proof& a, const Proof& b) {
    uint8_t diff = 0;
    for (size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<uint8_t>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace ubo::proto
