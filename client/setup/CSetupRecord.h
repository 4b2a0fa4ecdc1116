#pragma once

#include "qvdvrsdk.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// The holder of one recorder's setup record: the block of bytes of the recorder's model family
// (ZMT4, QRX8 or QRX16) as it came from the recorder, and the parts the setup pages edit unpacked
// from it. The pages write back into the holder; Save packs the unpacked fields into the same
// block, so every byte no page edits goes back to the recorder as it came.
//
// Texts in the record are read and written within their fields, whatever the bytes hold.
// No Qt: the connection thread loads and saves it; the user-interface thread edits it in
// between, never both at once (the holder travels between them inside messages).
class CSetupRecord {
public:
    static constexpr int kMaxChannels = 16;
    static constexpr int kDays = 8; // Sunday .. Saturday, then "Everyday"
    static constexpr int kHours = 24;
    static constexpr int kUsers = 10;
    static constexpr int kUserBytes = 132;
    static constexpr int kPtzProtocols = 36;
    static constexpr int kTitleBytes = 12;

    struct Camera {
        std::int32_t relayOnVideoLoss = 0, relayOnMotion = 0;
        std::uint8_t buzzerOnVideoLoss = 0, mailOnVideoLoss = 0, buzzerOnMotion = 0, mailOnMotion = 0;
        char* title = nullptr; // kTitleBytes in the record
        std::uint8_t tint = 0, colour = 0, contrast = 0, brightness = 0, covert = 0, ptzProtocol = 0,
                     ptzAddress = 0, spare = 0;
        std::uint8_t* motionGrid = nullptr; // motionGridSize x motionGridSize in the record
    };
    struct AlarmInput {
        std::int32_t relayOnAlarm = 0;
        std::uint8_t buzzerOnAlarm = 0, mailOnAlarm = 0, operation = 0, type = 0;
    };
    struct PtzProtocolEntry {
        std::int32_t id = -1;
        std::string name;
    };

    // Allocates the record of the model the version code names.
    explicit CSetupRecord(std::uint32_t versionCode);
    ~CSetupRecord();
    CSetupRecord(const CSetupRecord&) = delete;
    CSetupRecord& operator=(const CSetupRecord&) = delete;

    // The model's record read from the recorder (taking its setup lock) and unpacked; the
    // library's result, 1 without a buffer.
    int Load(int handle, const char* password);
    // Packs and writes the record; the library's result.
    int Save(int handle, const char* password) const;
    // Reads the record into `into` without touching this holder (the check after a save).
    int ReadInto(int handle, const char* password, std::span<std::uint8_t> into) const;
    void Free();

    // The record's bytes (packed as of the last Load, Adopt or Pack).
    std::span<const std::uint8_t> Bytes() const;
    std::size_t Size() const { return m_size; }
    // Takes bytes of the model's size as if loaded; false for another size.
    bool Adopt(std::span<const std::uint8_t> bytes);
    void Unpack();
    void Pack() const;

    // Accessors; each finds its offset for the model.
    std::uint8_t* Properties(int camera, int day, int hour);
    std::uint8_t* AlarmProperties(int camera, int day, int hour);
    std::uint8_t ScheduleContinuous(int day, int camera, int hour) const;
    std::uint8_t ScheduleAlarm(int day, int camera, int hour) const;
    std::uint8_t ScheduleMotion(int day, int camera, int hour) const;
    void SetScheduleContinuous(int day, int camera, int hour, bool on);
    void SetScheduleAlarm(int day, int camera, int hour, bool on);
    void SetScheduleMotion(int day, int camera, int hour, bool on);
    std::uint8_t* PtzLine(int camera); // 12 bytes: u32 baud rate, then 8 bytes
    PtzProtocolEntry PtzProtocol(int index) const;
    std::uint8_t* RelaySettings(int output);
    std::uint8_t* BuzzerSettings();
    std::uint8_t* BuzzerOnRemote();
    std::uint8_t* BuzzerOnKeypad();
    std::uint8_t* User(int index);
    std::uint8_t* MotionGrid(int camera);

    std::uint32_t PtzBaudRate(int camera) const;
    void SetPtzBaudRate(int camera, std::uint32_t baud);
    // A camera's title, read up to its first NUL or the field's end.
    std::string Title(int camera) const;
    // Writes at most kTitleBytes - 1 characters and pads the field with NULs; the field is left
    // alone when the title is unchanged (a title filling the whole field counts as unchanged when
    // it comes back cut to kTitleBytes - 1).
    void SetTitle(int camera, std::string_view title);
    std::string SoftwareVersion() const;
    std::string HardwareVersion() const;
    std::string SmtpServer() const;
    std::string SmtpUser() const;
    // The offset of a byte in the record (for tests and reports).
    std::size_t Offset(const void* p) const;

    // Fields in the order of the record's holder.
    _sDVR_SETUP_ZMT4* zmt4 = nullptr;
    _sDVR_SETUP_QRX8* qrx8 = nullptr;
    _sDVR_SETUP_QRX16* qrx16 = nullptr;
    std::uint32_t versionCode = 0;
    std::uint8_t mailNotify = 0;
    std::uint8_t liveAudio = 0, monitorChannel = 0, netAudioTx = 0, netAudioRx = 0;
    const char* softwareVersion = nullptr;
    const char* hardwareVersion = nullptr;
    std::uint8_t videoType = 0;
    std::uint16_t diskCount = 0;
    std::int32_t diskSize = 0;
    std::int32_t reserved = 0;
    std::uint8_t* macAddress = nullptr;
    std::int32_t preEvent = 0, postEvent = 0, preEvent2 = 0, postEvent2 = 0;
    std::uint8_t scheduleMode = 0, diskOverwrite = 0, networkSpeed = 0, smtpSecurity = 0;
    char* smtpServer = nullptr;
    char* smtpPassword = nullptr;
    char* smtpUser = nullptr;
    std::int32_t smtpPort = 0;
    std::int32_t hddPollHours = 0;
    std::uint8_t* temperature = nullptr;
    std::uint8_t* smartAlarm = nullptr;
    std::int32_t alarmOutOnDisk = 0;
    std::uint8_t buzzerOnDisk = 0, mailOnDisk = 0, diskSpare = 0;
    std::array<AlarmInput, kMaxChannels> alarmInputs{};
    std::array<Camera, kMaxChannels> cameras{};
    std::uint8_t adminPasswordChanged = 0;
    std::int32_t audioChannels = 0, channels = 0, motionGridSize = 0;

    struct Layout;

private:
    std::uint8_t* At(std::size_t offset) const { return m_buffer.get() + offset; }
    std::size_t Schedule(int day, int kind, int camera, int hour) const;
    int ReadRecord(int handle, const char* password, std::uint8_t* into) const;

    const Layout* m_layout;
    std::size_t m_size = 0;
    std::unique_ptr<std::uint8_t[]> m_buffer;
};

// The model family of a version code: 4, 8 or 16 channels.
int SetupChannelsForVersion(std::uint32_t versionCode);
// A text field read with its bound: up to its first NUL or its end.
std::string BoundedText(const char* field, std::size_t size);
// Copies at most size - 1 characters into the field and pads it with NULs.
void WriteBoundedText(char* field, std::size_t size, std::string_view text);
