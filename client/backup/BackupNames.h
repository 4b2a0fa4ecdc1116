#pragma once

#include "backup/BackupRequest.h"

#include <QString>
#include <QStringList>
#include <array>

// The names backups are written under, and the fixed fields of the recorder library's requests
// they go into. A name or folder that does not fit its field is refused as a whole: a path cut
// short could name another folder's file.
namespace BackupNames {

// The live backup's full names (folder and file name without ".avi") hold at most this much.
constexpr int kFullNameMax = 199;

// The recorder's name as it may stand in a file name: characters no file name (or disc path) can
// hold become '_', and so does a leading '.', which would hide the file or climb out of its folder.
QString FileSafe(const QString& recorderName);

// The folder with one separator at its end.
QString WithSeparator(const QString& folder);

// "<recorder>_LV_<ddMMyyyyhhmmss>_Camera_<n>", without ".avi"; camera 1 to 16.
QString LiveFileName(const QString& recorderName, const _sDVR_DTIME& at, int camera);
// "<recorder>_BACKUP_<start ddMMyyyyhhmmss>_<end ddMMyyyyhhmmss>_Camera_<n>.avi".
QString SearchFileName(const QString& recorderName, const _sDVR_DTIME& start, const _sDVR_DTIME& end,
                       int camera);

enum class Fit { Fits, FolderTooLong, NameTooLong };
// Whether every name a backup from this recorder into this folder can give fits its field (live:
// also the full names' 199 characters), checked with the longest date and camera number.
Fit Check(const QString& folder, const QString& recorderName, bool live);
// What the operator reads when it does not.
QString RefusalText(Fit fit);

using LiveEntries = std::array<_sDVR_LIVE_BACKUP_ENTRY, DVR_MAX_CAMERAS>;
using SearchEntries = std::array<_sDVR_SEARCH_BACKUP_ENTRY, DVR_MAX_CAMERAS>;

// The live backup request for the recorder's cameras 1 to cameraCount at the recorder's time
// `now`; the rest stay zero. fullNames gets each camera's folder and name (without ".avi"), for
// every camera of the recorder. False (and nothing filled) when a name does not fit.
bool FillLive(const QString& folder, const QString& recorderName, const _sDVR_DTIME& now, int cameraCount,
              const BackupRequest& request, LiveEntries& entries, QStringList& fullNames);

// The search backup request; names gets the file names of the included cameras, in camera order.
bool FillSearch(const QString& folder, const QString& recorderName, int cameraCount,
                const BackupRequest& request, SearchEntries& entries, QStringList& names);

} // namespace BackupNames
