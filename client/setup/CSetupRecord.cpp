/*
 * Holds a recorder's setup record as raw bytes and gives typed access to it for three record
 * layouts. The version code picks a Layout once, in the constructor, and offsets are then taken
 * from that table. Load and Adopt fill the buffer and call Unpack, which copies simple values into
 * members and points others into the buffer. Save calls Pack to put the copied values back before
 * sending. Schedules, properties, titles and motion grids are edited in the buffer itself, so they
 * need no packing.
 */
#include "setup/CSetupRecord.h"

#include <cstring>

// Where the parts of a record lie, by model. Day blocks start at 32 for every model.
struct CSetupRecord::Layout {
    // gridSize is the side of the square motion grid, which fills the rest of a camera block.
    int channels, audioChannels, gridSize;
    // Exact length of the record in bytes; Adopt and ReadInto refuse other lengths.
    std::size_t size;
    bool qrx;
    // Byte offsets from the start of the record, except cameraStride, the distance from one camera
    // block to the next.
    std::size_t cameraBlocks, cameraStride, ptzLines, audio, alarmInputs, relays, buzzer, buzzerRemote,
        buzzerKeypad, diskBlock, mailOn, users, smtpPort, smtpUser, smtpPassword, smtpServer, smtpSecurity,
        softwareVersion, hardwareVersion, videoType, diskCount, diskSize, reserved, mac, ptzTable;
};

namespace {

using Layout = CSetupRecord::Layout;

// Offsets of the fields of a camera block: ZMT4, then QRX.
struct CameraBlock {
    std::size_t relayOnVideoLoss, relayOnMotion, buzzerOnVideoLoss, mailOnVideoLoss, buzzerOnMotion,
        mailOnMotion, title, tint, colour, contrast, brightness, covert, ptzProtocol, ptzAddress, spare, grid;
};
// The grid starts at 28 and the stride is 172, which leaves 144 bytes for 12 x 12 cells.
constexpr CameraBlock kZmt4Camera{19, 22, 20, 21, 23, 24, 0, 12, 13, 14, 15, 16, 17, 18, 27, 28};
// The two relay numbers take four bytes each here, at 0 and 4, which moves the title to 12. From
// the grid at 32 to the stride of 288 there are 256 bytes, 16 x 16 cells.
constexpr CameraBlock kQrxCamera{0, 4, 8, 9, 10, 11, 12, 24, 25, 26, 27, 28, 29, 30, 31, 32};

// Alarm input entry: relay, buzzer, e-mail, operation, type.
struct InputEntry {
    std::size_t relay, buzzer, mail, operation, type;
};
constexpr InputEntry kZmt4Input{2, 3, 4, 0, 1};
// The relay number fills bytes 0 to 3, so the entry is still 8 bytes long, as on ZMT4.
constexpr InputEntry kQrxInput{0, 4, 5, 6, 7};

// Disk event block: alarm output, buzzer, e-mail, spare.
struct DiskEntry {
    std::size_t alarmOut, buzzer, mail, spare;
};
constexpr DiskEntry kZmt4Disk{36, 37, 38, 39};
// The four-byte relay at 36 pushes the single bytes to 40 and beyond.
constexpr DiskEntry kQrxDisk{36, 40, 41, 42};

// The values follow the member order of Layout. The offsets can be checked against each other:
// four camera blocks from 8480 at 172 bytes end at 9168, where the PTZ lines begin.
constexpr Layout kZmt4{4,     4,     12,    12312, false, 8480,  172,   9168,  9216,  9220,
                       9252,  9260,  9268,  9272,  9276,  9316,  9320,  10640, 10644, 10708,
                       10740, 10804, 10808, 10840, 10872, 10874, 10876, 10880, 10884, 10892};
// Eight camera blocks of 288 bytes from 16960 end at 19264, the start of the PTZ lines.
constexpr Layout kQrx8{8,     2,     16,    22856, true,  16960, 288,   19264, 19360, 19364,
                       19428, 19492, 19500, 19504, 19508, 19552, 19556, 20876, 20880, 20944,
                       20976, 21040, 21044, 21076, 21108, 21110, 21112, 21116, 21120, 21128};
constexpr Layout kQrx16{16,    2,     16,    43464, true,  33888, 288,   38496, 38688, 38692,
                        38820, 38948, 38956, 38960, 38964, 39008, 39012, 40332, 40336, 40400,
                        40432, 40496, 40500, 40532, 40564, 40566, 40568, 40572, 40576, 40584};

const Layout& LayoutFor(std::uint32_t versionCode) {
    switch (SetupChannelsForVersion(versionCode)) {
    case 4:
        return kZmt4;
    case 8:
        return kQrx8;
    default:
        return kQrx16;
    }
}

std::int32_t Get32(const std::uint8_t* p) {
    // Bytes are joined lowest first, whatever the alignment or byte order of the host. They are
    // widened to unsigned before shifting, so a top byte of 0x80 or more does not overflow a
    // signed int.
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
        static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}
void Put32(std::uint8_t* p, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// ZMT4 keeps relay numbers in signed bytes; the holder keeps 32 bits for every model.
std::int32_t GetRelay(const std::uint8_t* p, bool qrx) {
    // On ZMT4 a byte of 0xFF becomes -1, the same number the four-byte form yields for FF FF FF
    // FF.
    return qrx ? Get32(p) : static_cast<std::int8_t>(p[0]);
}
void PutRelay(std::uint8_t* p, std::int32_t v, bool qrx) {
    // The short form keeps the low byte only, so numbers from -128 to 127 come back unchanged.
    if (qrx)
        Put32(p, v);
    else
        p[0] = static_cast<std::uint8_t>(static_cast<std::int8_t>(v));
}

} // namespace

int SetupChannelsForVersion(std::uint32_t versionCode) {
    switch (versionCode) {
    case 2:
    case 3:
    case 13:
        return 4;
    case 7:
    case 8:
    case 11:
    case 17:
        return 8;
    // An unlisted version code is treated as a 16 channel recorder, and so gets the largest
    // layout.
    default:
        return 16;
    }
}

std::string BoundedText(const char* field, std::size_t size) {
    if (!field)
        return {};
    // A field filled to its last byte has no terminator, so the length is bounded by the field
    // size.
    return std::string(field, strnlen(field, size));
}

void WriteBoundedText(char* field, std::size_t size, std::string_view text) {
    if (!field || size == 0)
        return;
    // One byte stays free for the terminator: a 12 byte field takes 11 characters.
    const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    // The whole field is cleared first so no tail of a longer old text remains. For the same
    // reason the new text must not lie inside the field.
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), n);
}

CSetupRecord::CSetupRecord(std::uint32_t version) : m_layout(&LayoutFor(version)) {
    versionCode = version;
    m_size = m_layout->size;
    m_buffer = std::make_unique<std::uint8_t[]>(m_size);
    std::memset(m_buffer.get(), 0, m_size);
    // Just one of the three typed pointers is set. They all view the same buffer, and which one is
    // set later selects the library call.
    switch (m_layout->channels) {
    case 4:
        zmt4 = reinterpret_cast<_sDVR_SETUP_ZMT4*>(m_buffer.get());
        break;
    case 8:
        qrx8 = reinterpret_cast<_sDVR_SETUP_QRX8*>(m_buffer.get());
        break;
    default:
        qrx16 = reinterpret_cast<_sDVR_SETUP_QRX16*>(m_buffer.get());
        break;
    }
    audioChannels = m_layout->audioChannels;
    channels = m_layout->channels;
    motionGridSize = m_layout->gridSize;
    // Unpacking the zeroed buffer gives the members defined values and sets the pointers into it
    // before the first Load.
    Unpack();
}

CSetupRecord::~CSetupRecord() = default;

int CSetupRecord::ReadRecord(int handle, const char* password, std::uint8_t* into) const {
    if (zmt4)
        return dvrGetSetupZMT4(handle, reinterpret_cast<_sDVR_SETUP_ZMT4*>(into), password);
    if (qrx8)
        return dvrGetSetupQRX8(handle, reinterpret_cast<_sDVR_SETUP_QRX8*>(into), password);
    return dvrGetSetupQRX16(handle, reinterpret_cast<_sDVR_SETUP_QRX16*>(into), password);
}

int CSetupRecord::Load(int handle, const char* password) {
    if (!m_buffer)
        return 1;
    const int result = ReadRecord(handle, password, m_buffer.get());
    // The members are refreshed only after a successful read; a failure code goes back to the
    // caller as it came.
    if (result == DVR_OK)
        Unpack();
    return result;
}

int CSetupRecord::ReadInto(int handle, const char* password, std::span<std::uint8_t> into) const {
    // Reads into the caller's memory and leaves this record's buffer and members alone. Without a
    // buffer, or with a wrong length, it returns 1 and no read is made.
    if (!m_buffer || into.size() != m_size)
        return 1;
    return ReadRecord(handle, password, into.data());
}

int CSetupRecord::Save(int handle, const char* password) const {
    if (!m_buffer)
        return 1;
    // Without this step, changes made to copied members such as smtpPort would not be in the bytes
    // sent.
    Pack();
    if (zmt4)
        return dvrSetSetupZMT4(handle, zmt4, password);
    if (qrx8)
        return dvrSetSetupQRX8(handle, qrx8, password);
    return dvrSetSetupQRX16(handle, qrx16, password);
}

void CSetupRecord::Free() {
    // The buffer cannot be allocated again by Load, which returns 1 from here on. Every pointer
    // into it is reset below; clearing cameras also drops the title and grid pointers.
    m_buffer.reset();
    zmt4 = nullptr;
    qrx8 = nullptr;
    qrx16 = nullptr;
    cameras = {};
    softwareVersion = hardwareVersion = nullptr;
    smtpServer = smtpPassword = smtpUser = nullptr;
    macAddress = temperature = smartAlarm = nullptr;
}

std::span<const std::uint8_t> CSetupRecord::Bytes() const {
    if (!m_buffer)
        return {};
    // A view, not a copy, valid while the buffer lives. Changes to copied members show up in it
    // only after Pack.
    return {m_buffer.get(), m_size};
}

bool CSetupRecord::Adopt(std::span<const std::uint8_t> bytes) {
    // A record of another layout differs in length and is refused before anything changes.
    if (!m_buffer || bytes.size() != m_size)
        return false;
    std::memcpy(m_buffer.get(), bytes.data(), m_size);
    // Replaces the members too, so edits not yet packed are lost.
    Unpack();
    return true;
}

void CSetupRecord::Unpack() {
    if (!m_buffer)
        return;
    const Layout& l = *m_layout;
    const bool qrx = l.qrx;
    const CameraBlock& cb = qrx ? kQrxCamera : kZmt4Camera;
    for (int c = 0; c < l.channels; ++c) {
        // Camera 2 on ZMT4 starts at 8480 + 172 * 2 = 8824.
        std::uint8_t* b = At(l.cameraBlocks + l.cameraStride * c);
        Camera& cam = cameras[c];
        cam.relayOnVideoLoss = GetRelay(b + cb.relayOnVideoLoss, qrx);
        cam.relayOnMotion = GetRelay(b + cb.relayOnMotion, qrx);
        cam.buzzerOnVideoLoss = b[cb.buzzerOnVideoLoss];
        cam.mailOnVideoLoss = b[cb.mailOnVideoLoss];
        cam.buzzerOnMotion = b[cb.buzzerOnMotion];
        cam.mailOnMotion = b[cb.mailOnMotion];
        // A pointer into the buffer, as is motionGrid below: writing through it changes the record
        // at once.
        cam.title = reinterpret_cast<char*>(b + cb.title);
        cam.tint = b[cb.tint];
        cam.colour = b[cb.colour];
        cam.contrast = b[cb.contrast];
        cam.brightness = b[cb.brightness];
        cam.covert = b[cb.covert];
        cam.ptzProtocol = b[cb.ptzProtocol];
        cam.ptzAddress = b[cb.ptzAddress];
        cam.spare = b[cb.spare];
        cam.motionGrid = b + cb.grid;
    }
    const InputEntry& ie = qrx ? kQrxInput : kZmt4Input;
    for (int i = 0; i < l.channels; ++i) {
        // Entries are 8 bytes apart in both families; only the places inside differ.
        const std::uint8_t* a = At(l.alarmInputs + 8u * i);
        AlarmInput& in = alarmInputs[i];
        in.relayOnAlarm = GetRelay(a + ie.relay, qrx);
        in.buzzerOnAlarm = a[ie.buzzer];
        in.mailOnAlarm = a[ie.mail];
        in.operation = a[ie.operation];
        in.type = a[ie.type];
    }
    const DiskEntry& de = qrx ? kQrxDisk : kZmt4Disk;
    std::uint8_t* disk = At(l.diskBlock);
    hddPollHours = Get32(disk);
    alarmOutOnDisk = GetRelay(disk + de.alarmOut, qrx);
    buzzerOnDisk = disk[de.buzzer];
    mailOnDisk = disk[de.mail];
    diskSpare = disk[de.spare];
    // Temperature and smartAlarm lie at the same places in both families, ahead of the relay at 36
    // where the layouts part.
    temperature = disk + 4;
    smartAlarm = disk + 20;

    liveAudio = *At(l.audio);
    monitorChannel = *At(l.audio + 1);
    netAudioTx = *At(l.audio + 2);
    netAudioRx = *At(l.audio + 3);
    mailNotify = *At(l.mailOn);
    // This byte and the four at 16 to 19 lie ahead of the day blocks, so their offsets are the
    // same for every model.
    scheduleMode = *At(12);
    preEvent = *At(16);
    preEvent2 = *At(17);
    postEvent = *At(18);
    postEvent2 = *At(19);
    smtpSecurity = *At(l.smtpSecurity);
    // The network speed and overwrite bytes follow the security byte directly, so the layout names
    // just the first of the three.
    networkSpeed = *At(l.smtpSecurity + 1);
    diskOverwrite = *At(l.smtpSecurity + 2);
    smtpPort = Get32(At(l.smtpPort));
    videoType = *At(l.videoType);
    // Low byte first: 0x02 followed by 0x01 is 0x0102, or 258.
    diskCount = static_cast<std::uint16_t>(At(l.diskCount)[0] | At(l.diskCount)[1] << 8);
    diskSize = Get32(At(l.diskSize));
    reserved = Get32(At(l.reserved));
    softwareVersion = reinterpret_cast<const char*>(At(l.softwareVersion));
    hardwareVersion = reinterpret_cast<const char*>(At(l.hardwareVersion));
    smtpServer = reinterpret_cast<char*>(At(l.smtpServer));
    smtpPassword = reinterpret_cast<char*>(At(l.smtpPassword));
    smtpUser = reinterpret_cast<char*>(At(l.smtpUser));
    macAddress = At(l.mac);
}

void CSetupRecord::Pack() const {
    // The mirror of Unpack: a value copied there has to be written here, or edits to it are lost.
    // Bytes that neither function names keep what the recorder sent.
    if (!m_buffer)
        return;
    const Layout& l = *m_layout;
    const bool qrx = l.qrx;
    const CameraBlock& cb = qrx ? kQrxCamera : kZmt4Camera;
    for (int c = 0; c < l.channels; ++c) {
        std::uint8_t* b = At(l.cameraBlocks + l.cameraStride * c);
        const Camera& cam = cameras[c];
        PutRelay(b + cb.relayOnVideoLoss, cam.relayOnVideoLoss, qrx);
        PutRelay(b + cb.relayOnMotion, cam.relayOnMotion, qrx);
        b[cb.buzzerOnVideoLoss] = cam.buzzerOnVideoLoss;
        b[cb.mailOnVideoLoss] = cam.mailOnVideoLoss;
        b[cb.buzzerOnMotion] = cam.buzzerOnMotion;
        // The title and motion grid are left out because they are edited in place.
        b[cb.mailOnMotion] = cam.mailOnMotion;
        b[cb.tint] = cam.tint;
        b[cb.colour] = cam.colour;
        b[cb.contrast] = cam.contrast;
        b[cb.brightness] = cam.brightness;
        b[cb.covert] = cam.covert;
        b[cb.ptzProtocol] = cam.ptzProtocol;
        b[cb.ptzAddress] = cam.ptzAddress;
        b[cb.spare] = cam.spare;
    }
    const InputEntry& ie = qrx ? kQrxInput : kZmt4Input;
    for (int i = 0; i < l.channels; ++i) {
        std::uint8_t* a = At(l.alarmInputs + 8u * i);
        const AlarmInput& in = alarmInputs[i];
        PutRelay(a + ie.relay, in.relayOnAlarm, qrx);
        a[ie.buzzer] = in.buzzerOnAlarm;
        a[ie.mail] = in.mailOnAlarm;
        a[ie.operation] = in.operation;
        a[ie.type] = in.type;
    }
    const DiskEntry& de = qrx ? kQrxDisk : kZmt4Disk;
    std::uint8_t* disk = At(l.diskBlock);
    Put32(disk, hddPollHours);
    PutRelay(disk + de.alarmOut, alarmOutOnDisk, qrx);
    disk[de.buzzer] = buzzerOnDisk;
    disk[de.mail] = mailOnDisk;
    disk[de.spare] = diskSpare;

    *At(l.audio) = liveAudio;
    *At(l.audio + 1) = monitorChannel;
    *At(l.audio + 2) = netAudioTx;
    *At(l.audio + 3) = netAudioRx;
    *At(l.mailOn) = mailNotify;
    *At(12) = scheduleMode;
    *At(16) = static_cast<std::uint8_t>(preEvent);
    *At(17) = static_cast<std::uint8_t>(preEvent2);
    *At(18) = static_cast<std::uint8_t>(postEvent);
    *At(19) = static_cast<std::uint8_t>(postEvent2);
    *At(l.smtpSecurity) = smtpSecurity;
    *At(l.smtpSecurity + 1) = networkSpeed;
    *At(l.smtpSecurity + 2) = diskOverwrite;
    Put32(At(l.smtpPort), smtpPort);
    *At(l.videoType) = videoType;
    // Split low byte first, matching how Unpack joins it.
    At(l.diskCount)[0] = static_cast<std::uint8_t>(diskCount);
    At(l.diskCount)[1] = static_cast<std::uint8_t>(diskCount >> 8);
    Put32(At(l.diskSize), diskSize);
    Put32(At(l.reserved), reserved);
}

std::uint8_t* CSetupRecord::Properties(int camera, int day, int hour) {
    const std::size_t n = static_cast<std::size_t>(m_layout->channels);
    // A day block takes 264 bytes per channel: 96 normal properties, 96 alarm properties and 3 *
    // 24 schedule bytes. On four channels, day 2, camera 1, hour 5 lies at 32 + 2112 + 96 + 20 =
    // 2260.
    return At(32 + 264 * n * day + 96u * camera + 4u * hour);
}

std::uint8_t* CSetupRecord::AlarmProperties(int camera, int day, int hour) {
    const std::size_t n = static_cast<std::size_t>(m_layout->channels);
    // The alarm table follows the normal one for all cameras, so the example above moves by 96 * 4
    // to 2644.
    return At(32 + 264 * n * day + 96 * n + 96u * camera + 4u * hour);
}

std::size_t CSetupRecord::Schedule(int day, int kind, int camera, int hour) const {
    const std::size_t n = static_cast<std::size_t>(m_layout->channels);
    // The schedule follows both property tables, with one byte per hour. Kind is 0 for continuous,
    // 1 for alarm and 2 for motion; 3 would already reach the next day. On four channels, day 2,
    // kind 1, camera 1, hour 5 is 32 + 2112 + 768 + 96 + 24 + 5 = 3037.
    return 32 + 264 * n * day + 192 * n + 24 * n * kind + 24u * camera + hour;
}

std::uint8_t CSetupRecord::ScheduleContinuous(int day, int camera, int hour) const {
    return *At(Schedule(day, 0, camera, hour));
}
std::uint8_t CSetupRecord::ScheduleAlarm(int day, int camera, int hour) const {
    return *At(Schedule(day, 1, camera, hour));
}
std::uint8_t CSetupRecord::ScheduleMotion(int day, int camera, int hour) const {
    return *At(Schedule(day, 2, camera, hour));
}
// Each kind has its own byte, so setting one does not clear the others for the same hour.
void CSetupRecord::SetScheduleContinuous(int day, int camera, int hour, bool on) {
    *At(Schedule(day, 0, camera, hour)) = on ? 1 : 0;
}
void CSetupRecord::SetScheduleAlarm(int day, int camera, int hour, bool on) {
    *At(Schedule(day, 1, camera, hour)) = on ? 1 : 0;
}
void CSetupRecord::SetScheduleMotion(int day, int camera, int hour, bool on) {
    *At(Schedule(day, 2, camera, hour)) = on ? 1 : 0;
}

std::uint8_t* CSetupRecord::PtzLine(int camera) {
    // Twelve bytes per camera, with the baud rate in the first four.
    return At(m_layout->ptzLines + 12u * camera);
}

CSetupRecord::PtzProtocolEntry CSetupRecord::PtzProtocol(int index) const {
    const std::uint8_t* p = At(m_layout->ptzTable + 32u * index);
    // An entry is a four-byte id and a name of up to 28 bytes. The name is copied, so it stays
    // usable after Free.
    return {Get32(p), BoundedText(reinterpret_cast<const char*>(p + 4), 28)};
}

std::uint8_t* CSetupRecord::RelaySettings(int output) {
    // Eight bytes per output. The ZMT4 layout has room for one output before the buzzer settings,
    // the others for one per channel.
    return At(m_layout->relays + 8u * output);
}
std::uint8_t* CSetupRecord::BuzzerSettings() {
    return At(m_layout->buzzer);
}
std::uint8_t* CSetupRecord::BuzzerOnRemote() {
    return At(m_layout->buzzerRemote);
}
std::uint8_t* CSetupRecord::BuzzerOnKeypad() {
    return At(m_layout->buzzerKeypad);
}
std::uint8_t* CSetupRecord::User(int index) {
    // Points into the buffer: changes need no Pack, and the pointer ends with the buffer.
    return At(m_layout->users + static_cast<std::size_t>(kUserBytes) * index);
}
std::uint8_t* CSetupRecord::MotionGrid(int camera) {
    // Set by Unpack and null after Free.
    return cameras[camera].motionGrid;
}

std::uint32_t CSetupRecord::PtzBaudRate(int camera) const {
    return static_cast<std::uint32_t>(Get32(At(m_layout->ptzLines + 12u * camera)));
}
void CSetupRecord::SetPtzBaudRate(int camera, std::uint32_t baud) {
    // Written straight to the buffer, lowest byte first: 9600 becomes 80 25 00 00.
    Put32(PtzLine(camera), static_cast<std::int32_t>(baud));
}

std::string CSetupRecord::Title(int camera) const {
    return BoundedText(cameras[camera].title, kTitleBytes);
}

void CSetupRecord::SetTitle(int camera, std::string_view title) {
    // If the recorder holds ABCDEFGHIJKL and the edit box returns ABCDEFGHIJK, the first eleven
    // bytes agree and the twelfth stays in the record.
    const std::string_view kept = title.substr(0, kTitleBytes - 1);
    // A recorder may fill all twelve bytes; the title comes back cut to what can be written, and
    // that is no change.
    if (std::string_view(Title(camera)).substr(0, kTitleBytes - 1) == kept)
        return;
    WriteBoundedText(cameras[camera].title, kTitleBytes, kept);
}

std::string CSetupRecord::SoftwareVersion() const {
    // The limits here and below are the widths of the fields: 32 bytes for a version, 64 for the
    // mail server and user.
    return BoundedText(softwareVersion, 32);
}
std::string CSetupRecord::HardwareVersion() const {
    return BoundedText(hardwareVersion, 32);
}
std::string CSetupRecord::SmtpServer() const {
    return BoundedText(smtpServer, 64);
}
std::string CSetupRecord::SmtpUser() const {
    return BoundedText(smtpUser, 64);
}

std::size_t CSetupRecord::Offset(const void* p) const {
    // Meaningful only for a pointer into this buffer; the result is then an index into Bytes().
    return static_cast<std::size_t>(static_cast<const std::uint8_t*>(p) - m_buffer.get());
}
