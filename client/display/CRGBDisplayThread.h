#pragma once

#include "app/SharedState.h"
#include "display/BgrScaler.h"
#include "display/CVideoDisplay.h"
#include "display/OsdText.h"
#include "display/SearchFrameStores.h"

#include <QImage>
#include <QRect>
#include <atomic>
#include <mutex>

class AppMessage;
class QPainter;

// The RGB display thread. Connection threads hand it bottom-up B, G, R pictures in the shared frame
// packet; it scales each with smooth filtering into its division of an off-screen image, writes the
// on-screen texts and posts the changed rectangle to the video widget (WM_DISPLAY_REFRESH with the
// rectangle in screen coordinates as its heap block), as the YUV display does. Its rectangles are
// in the main window's client coordinates (below the menu bar), over the whole screen in screen
// coordinates; the division records are laid out in the same coordinates, which the hit tests
// undo.
//
// The off-screen image and the area it covers are written by this thread and the main window's
// area calls, and read by the user-interface thread's paint, all under the composition lock. Lock
// order: the frame mutex, then the composition lock. The area calls hold the frame mutex, so a
// layout never changes under a frame being drawn.
class CRGBDisplayThread : public CVideoDisplay {
    Q_OBJECT
public:
    CRGBDisplayThread(SharedState& state, QObject* mainWindow);
    ~CRGBDisplayThread() override;

    // Starts the thread; false when it did not start (the owner then deletes the object).
    bool Start();

    // The live area (client coordinates, or the screen's in FullScreen): the live divisions are
    // laid out over it, its top row left to the window. The image then covers it, in black.
    void SetLiveArea(const WinRect& area, bool fullScreen);
    // The search area: the search divisions are laid out over it for the current count.
    void SetSearchArea(const WinRect& area);
    // The areas as laid out (the live one with its top row left out).
    WinRect LiveArea() const;
    WinRect SearchArea() const;

    // The "Disable" command cleared a division: paint it without picture at once.
    void PaintDivisionEmpty(const WinRect& rect);

    // CVideoDisplay.
    bool CarriesBgr() const override { return true; }
    QRect PaintVideo(QPainter& painter, const QPoint& screenOrigin, const QRect& clip) const override;
    void SetVideoWidget(QObject* widget) override;
    QImage Composition() const override;
    void ClearSearchStores() override;
    bool CopySearchStore(int camera, SharedFramePacket& to) override;

    int FramesDrawn() const { return m_framesDrawn.load(); }

signals:
    // One live division fills the area in Live: the left panel shows its PTZ controls, else hides
    // them.
    void ptzControlsVisible(bool visible);

private:
    void InstallMessageMap();
    void OnFrameReady(AppMessage& m);
    void DrawFrame(SharedFramePacket& packet);
    void OnSetDivisions(int count);
    void OnDoubleClick(const WinPoint& point);
    void OnClick(int kind, const WinPoint& point);
    void OnClearDivision(int division);
    // Paints the divisions without a picture; `wholeArea` reports the whole area as changed.
    void PaintEmpty(bool wholeArea, std::uintptr_t tag = 0);
    void OnRedrawPaused();
    std::int64_t MarkStale() override;

    // The image covers `area` from now on (a new image when the size differs), in black. The
    // composition lock is held.
    void Cover(const WinRect& area);
    // The image rectangle of an area rectangle, cut to the image; the composition lock is held.
    QRect ToImage(const WinRect& r) const override;
    // Screen coordinates of an image rectangle; the composition lock is held.
    QRect ToScreen(const QRect& image) const override;
    QPoint ScreenOffset() const;
    void ReportChanged(const QRect& screen, std::uintptr_t tag = 0);
    void DrawNoVideo(QPainter& painter, const QRect& target);
    OsdSwitches Switches() const;

    SharedState& m_state;
    QObject* m_mainWindow;

    std::mutex m_widgetLock;
    QObject* m_videoWidget = nullptr;

    // Composition lock: the image, the rectangle it covers, the two areas and the full-screen flag.
    mutable std::mutex m_compositionLock;
    QImage m_image;
    WinRect m_imageArea;
    WinRect m_liveArea;
    WinRect m_searchArea;
    bool m_fullScreen = false;

    // Thread-only after start.
    BgrScaler m_scaler;
    QImage m_noVideo;
    QImage m_noVideoScaled;
    OsdPainter m_osd;
    // The texts of the last frame that had a size.
    QString m_resolution;
    QString m_dateTime;

    // Guarded by the composition lock: a live picture was drawn since the image was last
    // blackened or cleared.
    bool m_livePictures = false;

    // Guarded by the frame mutex.
    SearchFrameStores m_stores;

    std::atomic<int> m_framesDrawn{0};
};
