#pragma once

#include <QString>
#include <atomic>
#include <cstddef>
#include <cstdint>

// The client's own settings, byte for byte the content of GlobalSetup.cfg (232 bytes).
struct LocalSettings {
    char version[16];
    std::uint8_t osdName;
    std::uint8_t osdDate;
    std::uint8_t osdResolution;
    std::uint8_t osdServerName;
    char savingFolder[200];
    std::int32_t audioChannel4;
    std::int32_t displayMode; // 0 the YUV ("DirectX") display, 1 RGB
    std::int32_t audioChannel16;
};
static_assert(sizeof(LocalSettings) == 232);
static_assert(offsetof(LocalSettings, osdName) == 16);
static_assert(offsetof(LocalSettings, savingFolder) == 20);
static_assert(offsetof(LocalSettings, audioChannel4) == 220);
static_assert(offsetof(LocalSettings, displayMode) == 224);
static_assert(offsetof(LocalSettings, audioChannel16) == 228);

// Which server-list records go with the settings file that was found: an older settings layout
// means an older server list beside it.
enum class ServerRecordFormat { Current = 160, Release132 = 132, Release128 = 128 };

struct LocalSettingsLoad {
    LocalSettings settings{};
    ServerRecordFormat serverFormat = ServerRecordFormat::Current;
    bool rewritten = false;   // the file was written back (defaults, conversion, folder check)
    bool writeFailed = false; // ... and that write did not reach the disk
};

// GlobalSetup.cfg in the given Configuration folder.
QString LocalSettingsPath(const QString& configurationFolder);

// The saving folder when none is set: the user's Videos folder (created when missing).
QString DefaultSavingFolder();

// Reads the settings, converting a 212- or 136-byte file of an earlier release and writing the
// defaults when there is none; a saving folder that cannot be used becomes the default folder.
// Texts are cut to their fields and the display mode and audio channels kept to their ranges.
LocalSettingsLoad LoadLocalSettings(const QString& path);

// Writes the record as a whole (never a partial file). False when it could not be written.
bool SaveLocalSettings(const QString& path, const LocalSettings& settings);

// True when the folder can serve as the saving folder: it is a folder (not a file) that can be
// entered, or it is on an optical drive (a disc folder is written through the burner, so it is not
// examined).
bool IsUsableFolder(const QString& path);

LocalSettings DefaultLocalSettings();
QString SavingFolderOf(const LocalSettings& settings);
void SetSavingFolder(LocalSettings& settings, const QString& folder);
