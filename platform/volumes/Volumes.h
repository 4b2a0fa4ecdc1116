#pragma once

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

// Tests declare a folder (and everything below it) to be an optical drive. An empty folder
// clears the declaration.
void DeclareOpticalForTests(const QString& folder);
} // namespace Volumes
