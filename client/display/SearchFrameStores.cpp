#include "display/SearchFrameStores.h"

SearchFrameStores::SearchFrameStores()
    : m_stores(std::make_unique_for_overwrite<SharedFramePacket[]>(kCount)) {
    Clear();
}

int SearchFrameStores::IndexOf(const SharedFramePacket* packet) const {
    for (int i = 0; i < kCount; ++i)
        if (packet == &m_stores[i])
            return i;
    return -1;
}

void SearchFrameStores::Clear() {
    for (int i = 0; i < kCount; ++i) {
        m_stores[i].slot = -1;
        m_stores[i].handle = -1;
    }
}
