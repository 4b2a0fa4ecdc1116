/*
 * Works out at compile time where each field of a setup record lies, as one constant table of byte
 * offsets for each of three kinds. The two builders set the front offsets and the camera fields,
 * then pass the table to withUsersAt, which chains the tail from the users offset. At run time a
 * model code is mapped to a kind, and a kind to a reference to its table, which lives as long as
 * the program.
 */
#include "ubo/protocol/SetupLayout.h"

#include "ubo/protocol/Models.h"

namespace ubo::proto {

namespace {

// The tail after the disk block is the same for every kind, shifted by where the users start.
constexpr SetupLayout withUsersAt(SetupLayout l, size_t users) {
    l.users = users;
    // Every offset from here on is the one before plus a fixed width, so changing one width moves
    // all that follow. With users at 9320, smtpPort is 10640 and ptzTable comes out at 10892.
    l.smtpPort = users + 1320;
    l.smtpUser = l.smtpPort + 4;
    l.smtpPassword = l.smtpUser + 64;
    l.smtpServer = l.smtpPassword + 32;
    l.smtpSecurity = l.smtpServer + 64;
    l.softwareVersion = l.smtpSecurity + 4;
    l.hardwareVersion = l.softwareVersion + 32;
    l.videoType = l.hardwareVersion + 32;
    l.diskCount = l.videoType + 2;
    l.diskSize = l.diskCount + 2;
    l.reserved = l.diskSize + 4;
    l.mac = l.reserved + 4;
    l.ptzTable = l.mac + 8;
    return l;
}

constexpr SetupLayout zmt4() {
    SetupLayout l{};
    l.kind = SetupKind::Zmt4;
    l.size = 12312;
    l.channels = 4;
    l.audioChannels = 4;
    l.gridSize = 12;
    l.qrx = false;
    l.cameraBlocks = 8480;
    // Four blocks of 172 bytes from 8480 end at 9168, exactly where ptzLines starts.
    l.cameraStride = 172;
    l.ptzLines = 9168;
    l.audio = 9216;
    l.alarmInputs = 9220;
    l.relays = 9252;
    l.relayCount = 1;
    l.buzzer = 9260;
    l.buzzerRemote = 9268;
    l.buzzerKeypad = 9272;
    l.diskBlock = 9276;
    l.mailOn = 9316;
    l.camTitle = 0;
    l.camTint = 12;
    l.camColour = 13;
    l.camContrast = 14;
    l.camBrightness = 15;
    l.camCovert = 16;
    l.camPtzProtocol = 17;
    l.camPtzAddress = 18;
    l.camSpare = 27;
    // The grid closes the camera block: 28 + 12 x 12 = 172, the stride.
    l.camGrid = 28;
    return withUsersAt(l, 9320);
}

constexpr SetupLayout qrx(int channels) {
    const bool eight = channels == 8;
    SetupLayout l{};
    l.kind = eight ? SetupKind::Qrx8 : SetupKind::Qrx16;
    l.size = eight ? 22856 : 43464;
    l.channels = channels;
    l.audioChannels = 2;
    l.gridSize = 16;
    l.qrx = true;
    l.cameraBlocks = eight ? 16960 : 33888;
    // Eight blocks from 16960 end at 19264 and sixteen from 33888 end at 38496, the two ptzLines
    // values. Inside a block, 32 + 16 x 16 = 288.
    l.cameraStride = 288;
    l.ptzLines = eight ? 19264 : 38496;
    l.audio = eight ? 19360 : 38688;
    l.alarmInputs = eight ? 19364 : 38692;
    l.relays = eight ? 19428 : 38820;
    l.relayCount = channels;
    l.buzzer = eight ? 19492 : 38948;
    l.buzzerRemote = l.buzzer + 8;
    l.buzzerKeypad = l.buzzer + 12;
    l.diskBlock = l.buzzer + 16;
    l.mailOn = l.diskBlock + 44;
    l.camTitle = 12;
    l.camTint = 24;
    l.camColour = 25;
    l.camContrast = 26;
    l.camBrightness = 27;
    l.camCovert = 28;
    l.camPtzProtocol = 29;
    l.camPtzAddress = 30;
    l.camSpare = 31;
    l.camGrid = 32;
    return withUsersAt(l, l.mailOn + 4);
}

constexpr SetupLayout kZmt4 = zmt4();
constexpr SetupLayout kQrx8 = qrx(8);
constexpr SetupLayout kQrx16 = qrx(16);

// These pin the ends of the offset chains, so a wrong width or start stops the build.
static_assert(kZmt4.smtpPort == 10640 && kZmt4.ptzTable == 10892, "ZMT4 layout");
static_assert(kQrx8.mailOn == 19552 && kQrx8.smtpPort == 20876 && kQrx8.ptzTable == 21128, "QRX8 layout");
static_assert(kQrx16.mailOn == 39008 && kQrx16.smtpPort == 40332 && kQrx16.ptzTable == 40584, "QRX16 layout");
static_assert(kZmt4.ptzTable + 36 * 32 <= kZmt4.size && kQrx16.ptzTable + 36 * 32 <= kQrx16.size,
              "PTZ table fits");

} // namespace

SetupKind setupKindForModel(int modelCode) {
    switch (cameraCountForModel(modelCode)) {
    case 4:
        return SetupKind::Zmt4;
    case 8:
        return SetupKind::Qrx8;
    // Any camera count other than 4 or 8 gets the 16-channel kind.
    default:
        return SetupKind::Qrx16;
    }
}

const SetupLayout& setupLayout(SetupKind kind) {
    switch (kind) {
    case SetupKind::Zmt4:
        return kZmt4;
    case SetupKind::Qrx8:
        return kQrx8;
    case SetupKind::Qrx16:
        break;
    }
    return kQrx16;
}

// Takes the raw kind byte, checked before the cast. Zero means an unknown kind, and the message
// decoders rely on that to reject it.
size_t setupRecordSize(uint8_t kind) {
    if (kind < 1 || kind > 3)
        return 0;
    return setupLayout(static_cast<SetupKind>(kind)).size;
}

} // namespace ubo::proto
