#pragma once

#include <QString>
#include <cstdio>
#include <functional>

// Replaces a file as a whole: the content goes to a temporary file beside the target, is flushed
// to the disk, and only then renamed over the target. A crash or a full disk part-way leaves the
// previous file as it was. The writer returns false to abandon the write.
// Returns true when the target now holds the new content.
bool WriteFileAtomically(const QString& path, const std::function<bool(std::FILE*)>& writer);
