#include "volumes/Volumes.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace {
QString& DeclaredOptical() {
    static QString folder;
    return folder;
}

QString NearestExisting(const QString& path) {
    QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    while (!info.exists() && !info.isRoot())
        info = QFileInfo(info.absolutePath());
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
