/*
 * Reads and writes the client's settings record as one block of bytes. LoadLocalSettings tries the
 * file as a current record, then as two shorter layouts, and falls back to the defaults. The
 * result then passes through Sanitise and the folder check, in that order, and goes back to disk
 * through SaveLocalSettings if it was converted, defaulted or given another folder. Values changed
 * by Sanitise alone do not cause a write.
 */
#include "settings/LocalSettings.h"

#include "app/FixedText.h"
#include "connection/RecordIo.h"
#include "files/AtomicFile.h"
#include "volumes/Volumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cstring>
#include <memory>

namespace {
// unique_ptr calls this for a non-null pointer only, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Copies instead of casting, because an offset into a byte buffer need not be aligned for a 32-bit
// read.
std::int32_t Int32At(const unsigned char* bytes, std::size_t offset) {
    std::int32_t v;
    std::memcpy(&v, bytes + offset, sizeof v);
    return v;
}

// Clears the whole field first, so the bytes after "2.0" are zero in the file too.
void SetVersion(LocalSettings& s) {
    std::memset(s.version, 0, sizeof s.version);
    std::strcpy(s.version, "2.0");
}

// The file comes from the disk, where anyone may have written it: its texts end inside their
// fields and its choices stay within what the page can show.
void Sanitise(LocalSettings& s) {
    s.version[sizeof s.version - 1] = '\0';
    s.savingFolder[sizeof s.savingFolder - 1] = '\0';
    s.displayMode = std::clamp(s.displayMode, std::int32_t{0}, std::int32_t{1});
    s.audioChannel4 = std::clamp(s.audioChannel4, std::int32_t{0}, std::int32_t{3});
    s.audioChannel16 = std::clamp(s.audioChannel16, std::int32_t{0}, std::int32_t{1});
}
} // namespace

QString LocalSettingsPath(const QString& configurationFolder) {
    return QDir(configurationFolder).filePath(QStringLiteral("GlobalSetup.cfg"));
}

QString DefaultSavingFolder() {
    QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (videos.isEmpty())
        videos = QDir::homePath();
    QDir().mkpath(videos);
    return QDir::toNativeSeparators(videos);
}

QString SavingFolderOf(const LocalSettings& settings) {
    return Field(settings.savingFolder);
}

void SetSavingFolder(LocalSettings& settings, const QString& folder) {
    SetField(settings.savingFolder, folder);
}

LocalSettings DefaultLocalSettings() {
    LocalSettings s{};
    SetVersion(s);
    s.osdName = s.osdDate = s.osdResolution = s.osdServerName = 1;
    SetSavingFolder(s, DefaultSavingFolder());
    return s;
}

bool IsUsableFolder(const QString& path) {
    if (path.isEmpty())
        return false;
    if (Volumes::IsOptical(path))
        return true;
    const QFileInfo info(path);
    return info.isDir() && info.isExecutable();
}

bool SaveLocalSettings(const QString& path, const LocalSettings& settings) {
    return WriteFileAtomically(
        path, [&](std::FILE* f) { return zk_fwrite(&settings, sizeof settings, f, 0) == 1; });
}

LocalSettingsLoad LoadLocalSettings(const QString& path) {
    LocalSettingsLoad load;
    LocalSettings& s = load.settings;
    bool read = false;
    if (File f{std::fopen(QFile::encodeName(path).constData(), "rb")}) {
        if (zk_fread(&s, sizeof s, f.get(), 0)) {
            read = true;
        } else {
            // A short file: its bytes already lie at the record's start, so the fields a
            // conversion does not name (the folder) keep the old file's bytes.
            unsigned char old[212] = {};
            // The failed read has moved the file position, so each further attempt starts again
            // from the beginning.
            std::rewind(f.get());
            if (zk_fread(old, 212, f.get(), 0)) {
                // The older layouts begin with the four switches. Here the last two 32-bit values
                // sit at 204 and 208, which ends the record at 212.
                s.osdName = old[0], s.osdDate = old[1], s.osdResolution = old[2], s.osdServerName = old[3];
                s.audioChannel4 = Int32At(old, 204);
                s.displayMode = Int32At(old, 208);
                load.serverFormat = ServerRecordFormat::Release132;
                read = true;
            } else {
                // Tried after 212, since a 212-byte file would also satisfy a 136-byte read. This
                // layout ends with the audio channel (132 + 4 = 136) and has no display mode, so
                // that becomes 0.
                std::rewind(f.get());
                if (zk_fread(old, 136, f.get(), 0)) {
                    s.osdName = old[0], s.osdDate = old[1], s.osdResolution = old[2],
                    s.osdServerName = old[3];
                    s.audioChannel4 = Int32At(old, 132);
                    s.displayMode = 0;
                    load.serverFormat = ServerRecordFormat::Release128;
                    read = true;
                }
            }
            if (read) {
                SetVersion(s);
                s.audioChannel16 = 0;
                load.rewritten = true;
            }
        }
    }
    // Reached when the file is absent or shorter than 136 bytes. The defaults replace the whole
    // record, including bytes a short read left in it.
    if (!read) {
        s = DefaultLocalSettings();
        load.rewritten = true;
    }
    // Goes before the folder check, which reads the folder as text and needs it to end inside its
    // field.
    Sanitise(s);
    if (!IsUsableFolder(SavingFolderOf(s))) {
        SetSavingFolder(s, DefaultSavingFolder());
        load.rewritten = true;
    }
    if (load.rewritten)
        load.writeFailed = !SaveLocalSettings(path, s);
    return load;
}
