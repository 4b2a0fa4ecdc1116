#pragma once

#include "app/WinGeometry.h"
#include "display/CDisplayThread.h"
#include "display/FramePacket.h"

#include <QImage>
#include <QPoint>
#include <QRect>

class QPainter;

// What the main window and its video area see of either display thread (the YUV path or the RGB
// path): the composition it draws into, the widget told what changed, and the search frame stores
// a snapshot reads.
class CVideoDisplay : public CDisplayThread {
    Q_OBJECT
public:
    using CDisplayThread::CDisplayThread;

    // Which picture the packets and stores carry: planar 4:2:0 (YUV path) or bottom-up B, G, R
    // (RGB path).
    virtual bool CarriesBgr() const = 0;

    // The blit: draws the part of the composition under `clip` (widget coordinates) with the
    // painter, `screenOrigin` being where the screen's (0, 0) lies in widget coordinates. Returns
    // the part it covered. User-interface thread.
    virtual QRect PaintVideo(QPainter& painter, const QPoint& screenOrigin, const QRect& clip) const = 0;
    // The window that shows the composition and is told what changed, or null. Once this returns
    // with null, nothing more is posted to the previous one.
    virtual void SetVideoWidget(QObject* widget) = 0;

    // A copy of the composition, for tests and benchmarks.
    virtual QImage Composition() const = 0;

    // Empties the search frame stores (entering Search, changing the active recorder there).
    virtual void ClearSearchStores() = 0;
    // Copies the camera's search frame store, taken under the frame mutex; false when it holds no
    // frame.
    virtual bool CopySearchStore(int camera, SharedFramePacket& to) = 0;

signals:
    // After a layout change in Search with playback not running: whether the snapshot button may
    // be enabled. Emitted on the display thread.
    void snapshotAllowed(bool allowed);
};
