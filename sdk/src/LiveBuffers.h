#pragma once
// The buffers the library has handed out and not yet had back (dvrGetLog's pages). dvrFreeMemory
// frees only what is listed here, so a second free or a pointer the library never gave out is an
// error it can report without reading the memory behind it.

namespace qvdvr {

// Notes a buffer handed to the caller (any thread).
void registerBuffer(void* buffer);
// Takes a buffer off the list: false when it is not on it.
bool releaseBuffer(void* buffer);

} // namespace qvdvr
