#pragma once

#include <cstddef>
#include <cstdint>

// One recorder of the server list, byte for byte as it is held in memory and kept in User.cfg:
// 160 bytes, little-endian, texts NUL-terminated.
//
// Threads: the user-interface thread alone reads and writes the entry once it is in the list; a
// connection thread reads the address, port and credentials it logs in with (which nobody edits
// while the recorder is connected or connecting) and hands its login's results back with
// WM_CONNECTION_CHANGED.
struct RecorderEntry {
    char name[39];
    char address[39];
    char userName[39];
    char password[8];
    char port[11];
    std::int32_t accountGroup;
    std::uint8_t connected;
    std::uint8_t unused[3];
    std::int32_t sdkHandle;
    std::int32_t ordinal;
    std::int32_t slot;
    std::int32_t cameraCount;
};

static_assert(sizeof(RecorderEntry) == 160);
static_assert(offsetof(RecorderEntry, address) == 39);
static_assert(offsetof(RecorderEntry, userName) == 78);
static_assert(offsetof(RecorderEntry, password) == 117);
static_assert(offsetof(RecorderEntry, port) == 125);
static_assert(offsetof(RecorderEntry, accountGroup) == 136);
static_assert(offsetof(RecorderEntry, connected) == 140);
static_assert(offsetof(RecorderEntry, sdkHandle) == 144);
static_assert(offsetof(RecorderEntry, ordinal) == 148);
static_assert(offsetof(RecorderEntry, slot) == 152);
static_assert(offsetof(RecorderEntry, cameraCount) == 156);
