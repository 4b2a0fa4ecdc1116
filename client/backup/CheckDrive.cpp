/*
 * Sums up the volume behind a folder as a short text, asking for the disc kind first, then the
 * free space, and only then why that space could not be read.
 */
#include "backup/CheckDrive.h"

#include "ClientStrings.h"
#include "volumes/Volumes.h"

#include <QDir>
#include <QFileInfo>

QString CheckDrive(const QString& folder, qint64 minimumFree, int purpose) {
    const VolumeKind kind = Volumes::KindOf(folder);
    if (kind == VolumeKind::Optical)
        return QStringLiteral("CD");
    const qint64 free = Volumes::FreeBytes(folder);
    // A negative count means the space could not be read. Exactly minimumFree bytes is enough.
    if (free >= 0)
        return free < minimumFree ? ClientStrings::Load(IDS_NOT_ENOUGH_SPACE) : QStringLiteral(" ");
    if (!QFileInfo::exists(Volumes::RootOf(folder)))
        return QStringLiteral("Root directory does not exist");
    // Only a fixed volume leaves the switch and gets the text chosen by purpose.
    switch (kind) {
    case VolumeKind::Unknown:
        return QStringLiteral("Cannot be determined");
    case VolumeKind::Removable:
        return QStringLiteral("disk cannot removed from the drive");
    case VolumeKind::Remote:
        return QStringLiteral("driver remote");
    case VolumeKind::Optical:
        return QStringLiteral("CD");
    case VolumeKind::Fixed:
        break;
    }
    return purpose == -1 ? QStringLiteral("Error!") : QStringLiteral("save image fail\n");
}
