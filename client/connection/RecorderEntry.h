#pragma once

#include <cstddef>
#include <cstdint>

// One recorder of the server list, byte for byte as it is held in memory and kept in User.cfg:
// 160 bytes, little-endian, texts NUL-terminated.
//
// Threads: the user-interface thread owns the entry; the recorder's connection thread writes the
// login results (accountGroup, cameraCount, sdkHandle, connected) while the entry's tree item
// shows "Connecting" and the user-interface thread does not edit it.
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
