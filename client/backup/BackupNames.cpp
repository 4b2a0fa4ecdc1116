/*
 * Builds the file names of live and search backups and copies them, with the folder, into the
 * fixed byte fields of the recorder library's request entries. FileSafe and Stamp supply the parts
 * of each name, and LiveFileName and SearchFileName put them together. Check tries the longest
 * possible name before a run, while FillLive and FillSearch measure the real ones again as they
 * fill the entries. Lengths are counted in encoded bytes, and nothing is ever shortened to fit.
 */
#include "backup/BackupNames.h"

#include <QDir>
#include <QFile>
#include <cstring>

namespace {

// The day comes first and the year is not padded: 5 March 2024, 07:08:09 gives "05032024070809",
// 14 characters for a four-digit year.
QString Stamp(const _sDVR_DTIME& t) {
    return QString::asprintf("%.2d%.2d%d%.2d%.2d%.2d", t.day, t.month, t.year, t.hour, t.minute, t.second);
}

// The longest stamp a valid date gives.
_sDVR_DTIME WidestTime() {
    _sDVR_DTIME t{};
    t.year = 2099;
    t.month = 12;
    t.day = 31;
    t.hour = 23;
    t.minute = 59;
    t.second = 59;
    return t;
}

// Copies the text into a field of `capacity` bytes with its terminator; false when it does not
// fit whole.
bool Store(char* field, std::size_t capacity, const QString& text) {
    const QByteArray bytes = QFile::encodeName(text);
    // A text exactly as long as the field is refused too, since the terminator needs the last
    // byte. A zero byte inside the text would end the name early for a reader of C strings, so it
    // is refused as well.
    if (static_cast<std::size_t>(bytes.size()) >= capacity || bytes.contains('\0'))
        return false;
    std::memset(field, 0, capacity);
    std::memcpy(field, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
}

qsizetype Bytes(const QString& text) {
    return QFile::encodeName(text).size();
}

} // namespace

QString BackupNames::FileSafe(const QString& recorderName) {
    QString safe = recorderName;
    for (QChar& c : safe)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('_');
    // Runs after the replacement above, so "../cam" first becomes ".._cam" and then "_._cam".
    if (safe.startsWith(QLatin1Char('.')))
        safe[0] = QLatin1Char('_');
    return safe;
}

QString BackupNames::WithSeparator(const QString& folder) {
    if (folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

QString BackupNames::LiveFileName(const QString& recorderName, const _sDVR_DTIME& at, int camera) {
    return QStringLiteral("%1_LV_%2_Camera_%3").arg(FileSafe(recorderName), Stamp(at)).arg(camera);
}

QString BackupNames::SearchFileName(const QString& recorderName, const _sDVR_DTIME& start,
                                    const _sDVR_DTIME& end, int camera) {
    return QStringLiteral("%1_BACKUP_%2_%3_Camera_%4.avi")
        .arg(FileSafe(recorderName), Stamp(start), Stamp(end))
        .arg(camera);
}

BackupNames::Fit BackupNames::Check(const QString& folder, const QString& recorderName, bool live) {
    const QString dir = WithSeparator(folder);
    if (Bytes(dir) >= DVR_BACKUP_FOLDER_BYTES)
        return Fit::FolderTooLong;
    const _sDVR_DTIME t = WidestTime();
    // Camera 16 has two digits, so the live name adds 28 bytes to the recorder's name and the
    // search name adds 51, ".avi" included.
    const QString name = live ? LiveFileName(recorderName, t, 16) : SearchFileName(recorderName, t, t, 16);
    // The file's checksum companion carries ".avi.sha256" (".sha256" after a search name).
    const int companion = live ? 11 : 7;
    // The companion's name is the longest one written, so it decides against the 255 bytes: a live
    // name may take 244 bytes and a search name 248, unless the library's field is smaller.
    if (Bytes(name) >= DVR_BACKUP_NAME_BYTES || Bytes(name) + companion > 255)
        return Fit::NameTooLong;
    // With the 28 bytes the live name adds, folder and recorder name together may take 171 bytes.
    // The folder gets the blame, being the part the operator can change right away.
    if (live && Bytes(dir + name) > kFullNameMax)
        return Fit::FolderTooLong;
    return Fit::Fits;
}

QString BackupNames::RefusalText(Fit fit) {
    switch (fit) {
    case Fit::FolderTooLong:
        return QStringLiteral("The destination folder's path is too long for the backup files.\n"
                              "Choose a folder with a shorter path, and then try again.");
    case Fit::NameTooLong:
        return QStringLiteral("The recorder's name is too long for the backup files' names.\n"
                              "Give the recorder a shorter name, and then try again.");
    case Fit::Fits:
        break;
    }
    return QString();
}

bool BackupNames::FillLive(const QString& folder, const QString& recorderName, const _sDVR_DTIME& now,
                           int cameraCount, const BackupRequest& request, LiveEntries& entries,
                           QStringList& fullNames) {
    // Everything is built in local copies and handed over only at the end, so a refusal halfway
    // leaves the caller's entries and names as they were.
    LiveEntries filled{};
    QStringList full;
    const QString dir = WithSeparator(folder);
    // The clamp keeps the index below inside the array, whatever count comes in.
    const int cameras = std::clamp(cameraCount, 0, DVR_MAX_CAMERAS);
    for (int n = 1; n <= cameras; ++n) {
        const QString name = LiveFileName(recorderName, now, n);
        if (Bytes(dir + name) > kFullNameMax)
            return false;
        full << dir + name;
        _sDVR_LIVE_BACKUP_ENTRY& e = filled[n - 1];
        // A camera that is not ticked still gets its names, so fullNames stays indexed by camera:
        // camera 3 is entry 2 and full name 2.
        e.included = request.Includes(n - 1) ? 1 : 0;
        e.includeAudio = request.includeAudio;
        e.mark = DVR_BACKUP_MARK;
        if (!Store(e.name, sizeof e.name, name) || !Store(e.folder, sizeof e.folder, dir))
            return false;
    }
    entries = filled;
    fullNames = full;
    return true;
}

bool BackupNames::FillSearch(const QString& folder, const QString& recorderName, int cameraCount,
                             const BackupRequest& request, SearchEntries& entries, QStringList& names) {
    SearchEntries filled{};
    QStringList included;
    const QString dir = WithSeparator(folder);
    const int cameras = std::clamp(cameraCount, 0, DVR_MAX_CAMERAS);
    for (int c = 0; c < cameras; ++c) {
        _sDVR_SEARCH_BACKUP_ENTRY& e = filled[c];
        const QString name = SearchFileName(recorderName, request.start, request.end, c + 1);
        e.start = request.start;
        e.end = request.end;
        e.included = request.Includes(c) ? 1 : 0;
        e.option = request.includeAudio;
        e.mark = DVR_BACKUP_MARK;
        if (!Store(e.name, sizeof e.name, name) || !Store(e.folder, sizeof e.folder, dir))
            return false;
        // Unlike FillLive's list, this one skips cameras that are not ticked: with cameras 1 and 4
        // ticked it holds two names, so a position in it is no camera index.
        if (e.included)
            included << name;
    }
    entries = filled;
    names = included;
    return true;
}
