#include "display/FramePacket.h"

#include <memory>

SharedFramePacket& FramePacket() {
    // Allocated once for the process: 1.2 MB is too big for static storage in every test binary
    // that never draws.
    static const std::unique_ptr<SharedFramePacket> packet = std::make_unique<SharedFramePacket>();
    return *packet;
}
