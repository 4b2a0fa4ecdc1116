// A connection's setup requests: the record read (which takes the recorder's setup lock), its
// write with a proof of the password, and the lock given back.
#include "DvrConnection.h"

#include "ubo/protocol/SetupMessages.h"

#include <cstring>

namespace qvdvr {

namespace proto = ubo::proto;
using proto::MsgType;

// On any failure record keeps its earlier contents, because the only write to it is the copy at
// the end.
int DvrConnection::getSetup(uint8_t kind, uint8_t* record, size_t size) {
    if (proto::setupRecordSize(kind) != size)
        return DVR_ERR_INVALID_ARG;
    std::vector<uint8_t> body;
    const int rc = request(
        MsgType::SetupGet, false,
        [&](auto& m, uint32_t id) {
            proto::encode(m, proto::SetupGet{id, kind});
        },
        body);
    if (rc != DVR_OK)
        return rc;
    // The reply is measured before the copy, so record is filled whole or not at all; a body that
    // is shorter or longer gives DVR_ERR_PROTOCOL.
    if (body.size() != size)
        return DVR_ERR_PROTOCOL;
    std::memcpy(record, body.data(), size);
    return DVR_OK;
}

int DvrConnection::setSetup(uint8_t kind, const uint8_t* record, size_t size, const char* password) {
    if (proto::setupRecordSize(kind) != size)
        return DVR_ERR_INVALID_ARG;
    const std::span<const uint8_t> bytes(record, size);
    std::vector<uint8_t> body;
    return request(
        MsgType::SetupSet, false,
        [&](auto& m, uint32_t id) {
            proto::SetupSet s;
            s.requestId = id;
            s.kind = kind;
            // The proof covers this request's own id along with both nonces, the user and the
            // record bytes, so it can only be computed in here, where the id is known.
            s.proof = proto::setupProof(password, serverNonce_, clientNonce_, user_, id, bytes);
            s.record = bytes;
            proto::encode(m, s);
        },
        body);
}

int DvrConnection::releaseSetup() {
    std::vector<uint8_t> body;
    // The return code is the whole result; body is only there because request() needs a place for
    // the reply.
    return request(
        MsgType::SetupRelease, false, [](auto& m, uint32_t id) { proto::encodeSetupRelease(m, id); }, body);
}

} // namespace qvdvr
