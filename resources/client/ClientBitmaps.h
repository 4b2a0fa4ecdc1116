#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>

// Bitmaps and icons of ubo-remote by resource id, drawn from the artwork sources at the size each
// resource has. Unknown ids give a null pixmap. Call on the user-interface thread only (QPixmap).
namespace ClientBitmaps {
QPixmap Load(int id);
// The same picture as a QImage, for threads that draw off the user-interface thread.
QImage LoadImage(int id);
QIcon LoadIcon(int id);
// A cursor resource with its hot spot; the arrow for an unknown id.
QCursor LoadCursor(int id);
} // namespace ClientBitmaps
