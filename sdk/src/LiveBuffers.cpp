/*
 * Keeps one process-wide, mutex-guarded set of buffer addresses, so that of two threads releasing
 * the same address only one is told true.
 */
#include "LiveBuffers.h"

#include <mutex>
#include <unordered_set>

namespace qvdvr {
namespace {

struct Registry {
    std::mutex lock;
    std::unordered_set<void*> live; // guarded by lock
};

Registry& registry() {
    static Registry r;
    return r;
}

} // namespace

void registerBuffer(void* buffer) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    r.live.insert(buffer);
}

bool releaseBuffer(void* buffer) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    return r.live.erase(buffer) == 1;
}

} // namespace qvdvr
