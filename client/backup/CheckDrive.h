#pragma once

#include <QString>

// Whether a backup or a snapshot can be written to the volume that holds `folder`: " " (one space)
// when it has at least `minimumFree` bytes free, "CD" for a disc drive (its files go through the
// burner), "Not enough space." when it has less; when its free space cannot be read, a text by
// the kind of volume. `purpose` -1 asks for the snapshot's texts. Free space comes through the
// volumes layer, which tests can give a volume of their own size.
QString CheckDrive(const QString& folder, qint64 minimumFree, int purpose);

// The backups' 30 MB.
constexpr qint64 kBackupMinimumFree = 30LL * 1024 * 1024;

// CheckDrive's answers that let a backup go ahead.
inline bool DriveUsable(const QString& status) {
    return status == QLatin1String(" ") || status == QLatin1String("CD");
}
