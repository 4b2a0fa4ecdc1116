// A session's setup messages: reading the record (which takes the setup lock), writing it back
// with the account's password, and giving the lock back. A saved record's camera titles, covert
// flags and accounts become the recorder's own at once, and so do its audio settings.
#include "ubo/protocol/ResultCodes.h"
#include "ubo/protocol/SetupMessages.h"
#include "ubo/recorder/Session.h"

#include <cstdio>

namespace ubo::recorder {

namespace {

// Only a full-rights account may see or change the setup; its passwords are in the record.
constexpr int kSetupGroup = 1;

} // namespace

bool Session::handleSetup(uint16_t type, std::span<const uint8_t> payload) {
    const auto malformed = [&]() {
        st_.warn("malformed setup message 0x%04x from %s; closing the connection", type, user_.c_str());
        return false;
    };
    const auto kind = static_cast<uint8_t>(st_.setup.kind());
    switch (static_cast<proto::MsgType>(type)) {
    case proto::MsgType::SetupGet: {
        proto::SetupGet r;
        if (!proto::decode(payload, r))
            return malformed();
        std::vector<uint8_t> record;
        int rc = DVR_ERR_INVALID_ARG;
        if (group_ != kSetupGroup)
            rc = DVR_ERR_NO_RIGHT;
        else if (r.kind == kind)
            rc = st_.setup.get(id_, record);
        if (rc == DVR_OK)
            proto::encodeReplyRecord(out_, r.requestId, record);
        else
            proto::encodeReply(out_, r.requestId, static_cast<uint32_t>(rc));
        return flush();
    }
    case proto::MsgType::SetupSet: {
        proto::SetupSet r;
        if (!proto::decode(payload, r))
            return malformed();
        std::string password;
        bool known = false;
        {
            std::lock_guard lock(st_.mutex);
            for (const Account& a : st_.cfg.accounts)
                if (a.id == user_) {
                    password = a.password;
                    known = true;
                }
        }
        const SetupFacts facts = r.kind == kind ? readSetupFacts(r.record, st_.setup.layout()) : SetupFacts{};
        int rc = DVR_OK;
        if (group_ != kSetupGroup)
            rc = DVR_ERR_NO_RIGHT;
        else if (r.kind != kind)
            rc = DVR_ERR_INVALID_ARG;
        else if (!known ||
                 !proto::proofsEqual(r.proof, proto::setupProof(password, serverNonce_, clientNonce_, user_,
                                                                r.requestId, r.record)))
            rc = DVR_ERR_PASSWORD;
        else if (!facts.accountsValid) // the recorder would be left without a usable login
            rc = DVR_ERR_INVALID_ARG;
        std::vector<uint8_t> before;
        if (rc == DVR_OK)
            rc = st_.setup.set(id_, r.record, before);
        if (rc != DVR_OK) {
            proto::encodeReply(out_, r.requestId, static_cast<uint32_t>(rc));
            return flush();
        }
        const SetupFacts old = readSetupFacts(before, st_.setup.layout());
        {
            std::lock_guard lock(st_.mutex);
            for (size_t c = 0; c < facts.titles.size(); ++c) {
                st_.cfg.cameras[c].title = facts.titles[c];
                st_.cfg.cameras[c].covert = facts.covert[c];
            }
            st_.cfg.accounts = facts.accounts;
        }
        st_.applyAudio(facts.audio);
        proto::encodeReply(out_, r.requestId, static_cast<uint32_t>(DVR_OK));
        if (!flush())
            return false;
        if (st_.notifyAll) {
            if (old.titles != facts.titles)
                st_.notifyAll(106);
            if (old.covert != facts.covert)
                st_.notifyAll(107);
        }
        return true;
    }
    case proto::MsgType::SetupRelease: {
        proto::SimpleRequest r;
        if (!proto::decode(payload, r))
            return malformed();
        st_.setup.release(id_);
        proto::encodeReply(out_, r.requestId, static_cast<uint32_t>(DVR_OK));
        return flush();
    }
    default:
        return malformed();
    }
}

} // namespace ubo::recorder
