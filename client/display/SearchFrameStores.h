#pragma once

#include "display/FramePacket.h"

#include <memory>

// The last picture of each camera of the active recorder during search playback: sixteen copies
// of the shared frame packet, a slot of -1 marking an empty store. Allocated once with the display
// thread. Guarded by the display thread's frame mutex, like the packet itself.
class SearchFrameStores {
public:
    static constexpr int kCount = 16;

    SearchFrameStores();

    SharedFramePacket& operator[](int camera) { return m_stores[camera]; }
    const SharedFramePacket& operator[](int camera) const { return m_stores[camera]; }

    // Index of the store at `packet`, or -1 when the address is not one of them.
    int IndexOf(const SharedFramePacket* packet) const;

    // Empties every store.
    void Clear();

private:
    std::unique_ptr<SharedFramePacket[]> m_stores;
};
