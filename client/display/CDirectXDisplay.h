#pragma once

#include "app/SharedState.h"
#include "display/CVideoDisplay.h"
#include "display/OsdText.h"
#include "display/SearchFrameStores.h"
#include "display/YuvScaler.h"

#include <QImage>
#include <QRect>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class AppMessage;
class QPainter;
class QPoint;

// The YUV display thread. Connection threads hand it the recorder library's planar 4:2:0 frames
// in the shared frame packet (480- and 576-line pictures with their fields stacked); it converts
// and scales each into its division of the composition image, writes
// the on-screen texts and posts the changed rectangle to the video widget (WM_DISPLAY_REFRESH with
// the rectangle in screen coordinates as its heap block). It also carries out the main window's
// layout, zoom, click and redraw requests, and paints divisions without a picture.
//
// The composition image is written by this thread and read by the user-interface thread's paint
// (PaintVideo), both under the composition lock. Lock order: the frame mutex, then the
// composition lock. SetVideoArea, SetVideoWidget, Pause, Resume and UpdateCameraTitles are called
// on the user-interface thread.
class CDirectXDisplay : public CVideoDisplay {
    Q_OBJECT
public:
    // The video area is in screen coordinates; its top row is left to the window. Sets the start
    // values of the division fields and lays out 16 divisions, then prepares the pictures and the
    // scaler; when that fails, WM_DISPLAY_INIT_FAILED goes to the main window.
    CDirectXDisplay(SharedState& state, QObject* mainWindow, const WinRect& videoArea, bool fullScreen);
    ~CDirectXDisplay() override;

    // Starts the thread at the highest priority. False when the display could not be prepared or
    // the thread did not start; the object is then deleted by its owner.
    bool Start();
    bool IsInitialised() const { return m_initialised; }

    // Gives the display the area of the view being entered (the whole screen in FullScreen) when
    // the view mode changed: Live and FullScreen lay the live divisions out, Search resets the
    // search records to camera i in division i and lays them out for the active recorder.
    void SetVideoArea(const WinRect& area, bool fullScreen);

    // Blackens the composition and stops drawing until Resume; frames that arrive meanwhile are
    // dropped.
    void Pause();
    void Resume();
    bool IsPaused() const { return m_paused.load(); }

    // Refreshes the labels and camera titles drawn over the recorder's pictures.
    void UpdateCameraTitles(int handle, int recorderSlot);

    // CVideoDisplay.
    bool CarriesBgr() const override { return false; }
    void ClearSearchStores() override;
    bool CopySearchStore(int camera, SharedFramePacket& to) override;
    void SetVideoWidget(QObject* widget) override;
    QRect PaintVideo(QPainter& painter, const QPoint& screenOrigin, const QRect& clip) const override;
    QImage Composition() const override;

    // The area the composition covers (screen coordinates).
    WinRect VideoArea() const;
    bool IsFullScreen() const;

    // Frames drawn since the start; set when a frame arrives, cleared by SetVideoArea.
    int FramesDrawn() const { return m_framesDrawn.load(); }
    bool Drawn() const { return m_drawn.load(); }

    // Makes the next displays fail their preparation, as a scaler that cannot be set up.
    static void FailPreparationForTests(bool fail);
    // The scaling the next displays use (benchmarks compare them).
    static void SetScalerAlgorithm(YuvScaler::Algorithm algorithm);

    // Benchmarks time a frame from its arrival to its pixels in the composition: the observer
    // runs on the display thread right after a frame's pixels were written, the frame mutex held.
    // Unset, as in the program, it costs one relaxed load per frame drawn.
    using DrawObserver = void (*)(const SharedFramePacket& packet);
    static void SetDrawObserverForBenchmarks(DrawObserver observer);

signals:
    // One live division fills the area in Live: the left panel shows its PTZ controls, else hides
    // them.
    void ptzControlsVisible(bool visible);

private:
    void InstallMessageMap();
    bool Prepare();

    void OnFrameReady(AppMessage& m);
    void OnSetDivisions(int count);
    void OnDoubleClick(const WinPoint& point);
    void OnClick(int kind, const WinPoint& point);
    void OnClearDivision(int division);
    void OnRedraw();
    // Idle: the no-video picture over every division, if live pictures are still shown.
    void ClearLivePictures();
    void OnRefresh(std::uintptr_t tag);
    void OnRedrawPaused();
    std::int64_t MarkStale() override;

    // Draws one frame; the frame mutex is held.
    void DrawFrame(SharedFramePacket& packet);
    // The composition rectangle of a screen rectangle, cut to the image; the composition lock is
    // held.
    QRect ToImage(const WinRect& screen) const override;
    QRect ToScreen(const QRect& image) const override;
    // Posts the changed rectangle (screen coordinates) to the video widget.
    void ReportChanged(const QRect& screen, std::uintptr_t tag = 0);
    void Outline(QPainter& painter, const QRect& image);
    OsdSwitches Switches() const;

    SharedState& m_state;
    QObject* m_mainWindow;
    bool m_initialised = false;

    // Guards the video widget's address against its change while a rectangle is posted to it.
    std::mutex m_widgetLock;
    QObject* m_videoWidget = nullptr;

    // Composition lock: the composition image, the area it covers and the full-screen flag.
    mutable std::mutex m_compositionLock;
    QImage m_composition;
    WinRect m_area;
    bool m_fullScreen = false;

    // Thread-only after start: the scaler, the no-video picture and the blue picture of covert
    // cameras (the largest frame, filled once).
    YuvScaler m_scaler;
    QImage m_noVideo;
    QImage m_noVideoScaled;
    std::vector<std::uint8_t> m_covertY, m_covertU, m_covertV;
    OsdPainter m_osd;
    // Guarded by the composition lock: a live picture was drawn since the composition was last
    // blackened or cleared.
    bool m_livePictures = false;

    // Guarded by the frame mutex.
    SearchFrameStores m_stores;

    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_drawn{false};
    std::atomic<int> m_framesDrawn{0};
};
