#pragma once

// Qt's event queue orders a post before its delivery with a futex-based lock that
// ThreadSanitizer cannot see (Qt is not built with it). Posting and dispatching announce that
// order for the object that crosses, so the race detector judges our own fields correctly.
#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
inline void AnnounceHandOver(const void* crossing) {
    __tsan_release(const_cast<void*>(crossing));
}
inline void AnnounceTakeOver(const void* crossing) {
    __tsan_acquire(const_cast<void*>(crossing));
}
#else
inline void AnnounceHandOver(const void*) {}
inline void AnnounceTakeOver(const void*) {}
#endif
