#pragma once

#include "app/WinGeometry.h"
#include "display/CDisplayThread.h"
#include "display/FramePacket.h"
#include "display/StaleWatch.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <cstdint>

class QPainter;
class QTimer;

// What the main window and its video area see of either display thread (the YUV path or the RGB
// path): the composition it draws into, the widget told what changed, and the search frame stores
// a snapshot reads.
//
// Both mark a live picture that stopped coming (StaleWatch): a check timer on the display thread
// wakes when the next mark is due, at least once a second while a mark's age counts up, and not
// at all while no live picture is shown.
class CVideoDisplay : public CDisplayThread {
    Q_OBJECT
public:
    CVideoDisplay(const QString& name, SharedState& state);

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

protected:
    // The watch of the live pictures' age, guarded by the subclass's composition lock.
    StaleWatch& Stale() { return m_stale; }
    // A live picture was drawn (display thread): makes sure a check will come once it could be
    // stale.
    void WatchStale();
    // Draws the marks that are due (StaleWatch::Due) and returns when the next one is, as
    // NextDueMs does; display thread, by the check timer.
    virtual std::int64_t MarkStale() = 0;
    // Draws the marks that are due into the subclass's composition `image` and returns the part
    // of the screen they changed; the caller holds the composition lock.
    QRect DrawDueMarks(QImage& image, std::int64_t now);
    // The subclass's mapping between screen rectangles and its composition's pixels.
    virtual QRect ToImage(const WinRect& screen) const = 0;
    virtual QRect ToScreen(const QRect& image) const = 0;
    static std::int64_t NowMs();

    void OnThreadStart() override;
    void OnThreadEnd() override;

signals:
    // After a layout change in Search with playback not running: whether the snapshot button may
    // be enabled. Emitted on the display thread.
    void snapshotAllowed(bool allowed);

private:
    void CheckStale();

    SharedState& m_divisionsState; // the divisions' rectangles the marks go on
    StaleWatch m_stale;
    // Display thread only: made and ended with the thread's loop.
    QTimer* m_staleTimer = nullptr;
};
