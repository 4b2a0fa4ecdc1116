#include "volumes/Volumes.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace {
QString& DeclaredOptical() {
    static QString folder;
    return folder;
}

struct DeclaredSpace {
    QString folder;
    qint64 bytes = 0;
};
DeclaredSpace& DeclaredFree() {
    static DeclaredSpace space;
    return space;
}

QString NearestExisting(const QString& path) {
    QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    while (!info.exists() && !info.isRoot()) {
        const QFileInfo parent(info.absolutePath());
        // Not every path climbs to the root: Qt reads one beginning with ':' as a path into its
        // resources, whose top is its own parent. Each step must shorten the path.
        if (parent.absoluteFilePath().size() >= info.absoluteFilePath().size())
            break;
        info = parent;
    }
    return info.absoluteFilePath();
}

bool IsBelow(const QString& path, const QString& folder) {
    const QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString f = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    return p == f || p.startsWith(f + QLatin1Char('/'));
}
} // namespace

QString Volumes::RootOf(const QString& path) {
    if (!DeclaredOptical().isEmpty() && IsBelow(path, DeclaredOptical()))
        return QDir::cleanPath(DeclaredOptical());
    return QStorageInfo(NearestExisting(path)).rootPath();
}

VolumeKind Volumes::KindOf(const QString& path) {
    if (!DeclaredOptical().isEmpty() && IsBelow(path, DeclaredOptical()))
        return VolumeKind::Optical;
    const QStorageInfo info(NearestExisting(path));
    if (!info.isValid())
        return VolumeKind::Unknown;
    const QByteArray fs = info.fileSystemType();
    const QByteArray device = info.device();
    if (fs == "iso9660" || fs == "udf" || device.startsWith("/dev/sr") || device.startsWith("/dev/cdrom"))
        return VolumeKind::Optical;
    if (fs == "nfs" || fs == "nfs4" || fs == "cifs" || fs == "smb3" || fs == "sshfs" ||
        fs.startsWith("fuse.sshfs"))
        return VolumeKind::Remote;
    if (QFileInfo(QStringLiteral("/sys/block/%1/removable").arg(QString::fromLatin1(device.mid(5, 3))))
            .exists()) {
        QFile removable(QStringLiteral("/sys/block/%1/removable").arg(QString::fromLatin1(device.mid(5, 3))));
        if (removable.open(QIODevice::ReadOnly) && removable.readAll().trimmed() == "1")
            return VolumeKind::Removable;
    }
    return VolumeKind::Fixed;
}

bool Volumes::IsOptical(const QString& path) {
    return KindOf(path) == VolumeKind::Optical;
}

void Volumes::DeclareOpticalForTests(const QString& folder) {
    DeclaredOptical() = folder;
}

qint64 Volumes::FreeBytes(const QString& path) {
    if (!DeclaredFree().folder.isEmpty() && IsBelow(path, DeclaredFree().folder))
        return DeclaredFree().bytes < 0 ? -1 : DeclaredFree().bytes;
    const QStorageInfo info(NearestExisting(path));
    if (!info.isValid() || !info.isReady())
        return -1;
    return info.bytesAvailable();
}

QList<Volumes::Mounted> Volumes::MountedVolumes() {
    QList<Mounted> out;
    for (const QStorageInfo& info : QStorageInfo::mountedVolumes()) {
        const QString root = info.rootPath();
        // The kernel's own file systems hold nothing an operator could save to; removable media
        // mounted under /run/media stay.
        const bool system =
            root.startsWith(QLatin1String("/proc")) || root.startsWith(QLatin1String("/sys")) ||
            root.startsWith(QLatin1String("/dev")) ||
            (root.startsWith(QLatin1String("/run")) && !root.startsWith(QLatin1String("/run/media")));
        if (!info.isValid() || system)
            continue;
        out.push_back({info.rootPath(), info.name()});
    }
    // A folder declared optical by a test stands for a disc drive of its own.
    if (!DeclaredOptical().isEmpty())
        out.push_back({QDir::cleanPath(DeclaredOptical()), QStringLiteral("CD drive")});
    return out;
}

void Volumes::DeclareFreeBytesForTests(const QString& folder, qint64 bytes) {
    DeclaredFree() = {folder, bytes};
}
