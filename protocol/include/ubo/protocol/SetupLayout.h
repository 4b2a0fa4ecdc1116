#pragma once
// Where things lie in a recorder's setup record. The record is one little-endian block whose
// layout depends on the model family: ZMT4 (4 cameras), QRX8 (8) and QRX16 (16). The recorder keeps
// and edits its record through this table; the client reads the same bytes with its own holder.

#include <cstddef>
#include <cstdint>

namespace ubo::proto {

enum class SetupKind : uint8_t { Zmt4 = 1, Qrx8 = 2, Qrx16 = 3 };

struct SetupLayout {
    SetupKind kind;
    size_t size;
    int channels;
    int audioChannels;
    int gridSize;
    bool qrx; // QRX camera blocks, alarm inputs and disk block (32-bit relay values)

    size_t cameraBlocks, cameraStride;
    size_t ptzLines; // 12 bytes a camera: u32 baud rate, 8 bytes
    size_t audio;    // live audio, monitoring channel, network TX, network RX
    size_t alarmInputs;
    size_t relays;
    int relayCount;
    size_t buzzer, buzzerRemote, buzzerKeypad;
    size_t diskBlock;
    size_t mailOn;
    size_t users; // 10 entries of 132 bytes
    size_t smtpPort, smtpUser, smtpPassword, smtpServer, smtpSecurity;
    size_t softwareVersion, hardwareVersion, videoType, diskCount, diskSize, reserved, mac, ptzTable;

    // Offsets inside a camera block.
    size_t camTitle, camTint, camColour, camContrast, camBrightness, camCovert, camPtzProtocol, camPtzAddress,
        camSpare, camGrid;

    size_t dayBlockBytes() const { return 264u * static_cast<size_t>(channels); }
    size_t camera(int c) const { return cameraBlocks + cameraStride * static_cast<size_t>(c); }
    // The 4-byte recording properties entry of day d (0 Sunday .. 7 every day), camera c, hour h.
    size_t properties(int d, int c, int h, bool alarm) const {
        return 32 + dayBlockBytes() * d + (alarm ? 96u * channels : 0) + 96u * c + 4u * h;
    }
    // k: 0 continuous, 1 alarm, 2 motion.
    size_t schedule(int d, int k, int c, int h) const {
        return 32 + dayBlockBytes() * d + 192u * channels + 24u * channels * k + 24u * c + h;
    }
};

constexpr size_t kSetupHeaderScheduleMode = 12;
constexpr size_t kSetupHeaderPreEvent = 16;
constexpr size_t kSetupHeaderPreEvent2 = 17;
constexpr size_t kSetupHeaderPostEvent = 18;
constexpr size_t kSetupHeaderPostEvent2 = 19;
constexpr size_t kSetupUserBytes = 132;
constexpr int kSetupUsers = 10;
constexpr int kSetupPtzProtocols = 36;
constexpr size_t kSetupTitleBytes = 12;
constexpr size_t kMaxSetupRecord = 43464;

// The kind of a recorder by its model code (its camera count), and the table of a kind.
SetupKind setupKindForModel(int modelCode);
const SetupLayout& setupLayout(SetupKind kind);
// The record size of a kind byte as it travels; 0 for a byte that names no kind.
size_t setupRecordSize(uint8_t kind);

} // namespace ubo::proto
