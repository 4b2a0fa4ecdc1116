#pragma once

#include <cstddef>
#include <cstdio>

// Record I/O of the client's files. With `complement` set each byte is inverted on the way in and
// out; the client's own files use it off.

// Reads one block; 1 when the whole block was read (then inverted in place if asked), else 0.
int zk_fread(void* buffer, std::size_t size, std::FILE* file, int complement);

// Writes one block from a copy (the caller's buffer is never changed); the number of blocks
// written, 1 or 0.
int zk_fwrite(const void* buffer, std::size_t size, std::FILE* file, int complement);
