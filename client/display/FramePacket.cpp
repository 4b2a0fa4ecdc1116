#include "display/FramePacket.h"

#include <cstring>
#include <memory>

SharedFramePacket& FramePacket() {
    // Allocated once for the process: 1.2 MB is too big for static storage in every test binary
    // that never draws.
    static const std::unique_ptr<SharedFramePacket> packet = std::make_unique<SharedFramePacket>();
    return *packet;
}

_sDVR_PICTURE& FramePacketPicture() {
    static _sDVR_PICTURE picture{};
    return picture;
}

void CopyFramePacket(const SharedFramePacket& from, SharedFramePacket& to) {
    const _sDVR_PICTURE& lent = FramePacketPicture();
    if (&from != &FramePacket() || !lent.plane[0]) {
        std::memcpy(&to, &from, sizeof to);
        return;
    }
    to.handle = from.handle;
    to.slot = from.slot;
    to.header = from.header;
    if (dvrCopyPicture(&lent, to.picture, sizeof to.picture) != DVR_OK)
        to.slot = -1; // nothing to redraw from
}
