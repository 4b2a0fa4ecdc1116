#pragma once

#include <QList>
#include <QString>

// What kind of volume a path lies on, as far as the client cares: optical discs are written by
// the disc burner rather than copied to, and their folders need no checking.
enum class VolumeKind { Fixed, Removable, Remote, Optical, Unknown };

namespace Volumes {
// The mount point of the volume holding the path (the path itself need not exist: its nearest
// existing parent decides).
QString RootOf(const QString& path);
VolumeKind KindOf(const QString& path);
bool IsOptical(const QString& path);
// Bytes the user may still write on the volume holding the path; -1 when that cannot be read.
qint64 FreeBytes(const QString& path);
// The volumes mounted now, by mount point, with their labels (empty when they have none).
struct Mounted {
    QString root;
    QString label;
};
QList<Mounted> MountedVolumes();

// Tests declare a folder (and everything below it) to be an optical drive. An empty folder
// clears the declaration.
void DeclareOpticalForTests(const QString& folder);
// Tests give the volume of a folder (and everything below it) a free space of their choosing; a
// negative count stands for space that cannot be read. An empty folder clears the declaration.
void DeclareFreeBytesForTests(const QString& folder, qint64 bytes);
} // namespace Volumes
