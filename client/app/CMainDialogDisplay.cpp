// The main window's side of the display thread: creating and ending it, the messages it is sent,
// and the redraw requests of painting and activation.
#include "ClientTemplates.h"
#include "app/CMainDialog.h"
#include "app/CVideoAreaWidget.h"
#include "app/MessagePosting.h"
#include "display/CDirectXDisplay.h"
#include "display/CRGBDisplayThread.h"
#include "display/ChannelLabels.h"
#include "ptzaudio/CDialogLeftControl.h"

namespace {
// The client area starts below the menu bar.
constexpr int kMenuBarHeight = 20;
} // namespace

void CMainDialog::PostToDisplay(unsigned id, std::uintptr_t wParam, std::intptr_t lParam,
                                std::unique_ptr<MessagePayload> payload) {
    // To whichever display thread runs; nowhere while there is none.
    if (m_directXDisplay)
        PostToThread(m_directXDisplay, id, wParam, lParam, std::move(payload));
    else
        PostToThread(m_rgbDisplay, id, wParam, lParam, std::move(payload));
}

namespace {
// The RGB display's rectangles are the window's client coordinates, as the hit tests take them.
WinRect ToClient(const SharedState& s, const WinRect& screen) {
    const int dx = s.windowOrigin.left, dy = s.windowOrigin.top + kMenuBarHeight;
    return {screen.left - dx, screen.top - dy, screen.right - dx, screen.bottom - dy};
}
} // namespace

void CMainDialog::ShowPtzGroup(bool visible) {
    if (m_leftControl)
        visible ? m_leftControl->ShowPtzControls() : m_leftControl->HidePtzControls();
}

void CMainDialog::CreateDisplayThread() {
    if (m_state.Display() != DisplayMode::DirectDraw) {
        if (m_directXDisplay)
            EndDisplayThread();
        if (m_rgbDisplay)
            return;
        auto* rgb = new CRGBDisplayThread(m_state, this);
        rgb->SetLiveArea(ToClient(m_state, m_liveVideoArea), false);
        rgb->SetSearchArea(ToClient(m_state, m_searchVideoArea));
        if (!rgb->Start()) {
            delete rgb;
            return;
        }
        connect(rgb, &CVideoDisplay::snapshotAllowed, this,
                [this](bool allowed) { SetControlEnabled(IDC_PRINT_SCREEN, allowed); });
        connect(rgb, &CRGBDisplayThread::ptzControlsVisible, this,
                [this](bool visible) { ShowPtzGroup(visible); });
        m_rgbDisplay = rgb;
        m_state.rgbDisplay = rgb;
        m_videoArea->SetDisplay(rgb);
        return;
    }
    if (m_rgbDisplay)
        EndDisplayThread();
    if (m_directXDisplay)
        return;
    auto* display = new CDirectXDisplay(m_state, this, m_liveVideoArea, false);
    if (!display->Start()) {
        // The display has told the window why (WM_DISPLAY_INIT_FAILED) when it could not prepare.
        delete display;
        return;
    }
    connect(display, &CVideoDisplay::snapshotAllowed, this,
            [this](bool allowed) { SetControlEnabled(IDC_PRINT_SCREEN, allowed); });
    m_directXDisplay = display;
    m_state.yuvDisplay = display;
    connect(display, &CDirectXDisplay::ptzControlsVisible, this,
            [this](bool visible) { ShowPtzGroup(visible); });
    m_videoArea->SetDisplay(display);
    m_displayAvailable = true;
}

void CMainDialog::EndDisplayThread() {
    if (m_directXDisplay) {
        CDirectXDisplay* display = m_directXDisplay;
        m_directXDisplay = nullptr;
        m_state.yuvDisplay = nullptr;
        m_videoArea->SetDisplay(nullptr);
        display->Stop();
        delete display;
    }
    if (m_rgbDisplay) {
        CRGBDisplayThread* display = m_rgbDisplay;
        m_rgbDisplay = nullptr;
        m_state.rgbDisplay = nullptr;
        m_videoArea->SetDisplay(nullptr);
        display->Stop();
        delete display;
    }
}

void CMainDialog::PostDisplayRedraw() {
    if (!m_directXDisplay && !m_rgbDisplay)
        return;
    switch (m_state.Mode()) {
    case ViewMode::Live:
    case ViewMode::FullScreen:
        PostToDisplay(WM_DISPLAY_REDRAW, 0, 0);
        break;
    case ViewMode::Search:
        if (m_state.playbackState.load() == PlaybackState::Stopped)
            PostToDisplay(WM_DISPLAY_REDRAW, 0, 0);
        else if (m_state.playbackState.load() == PlaybackState::Paused)
            PostToDisplay(WM_DISPLAY_REDRAW_PAUSED, 0, 0);
        break;
    default:
        break;
    }
}

void CMainDialog::RefreshCameraTitles() {
    // The titles live in the shared state, so they are written whichever display thread runs.
    if (const RecorderEntry* selected = m_state.selectedRecorder.load())
        UpdateCameraTitles(m_state, selected->slot);
}

WinRect CMainDialog::LiveLayoutArea() const {
    // The display draws its divisions into the area it was given, which it may have trimmed; the
    // divisions laid out here must be the ones it draws, or a row of them loses a line of pixels.
    if (m_rgbDisplay)
        return m_rgbDisplay->LiveArea();
    return m_directXDisplay ? m_directXDisplay->VideoArea() : m_liveVideoArea;
}

WinRect CMainDialog::SearchLayoutArea() const {
    return m_rgbDisplay ? m_rgbDisplay->SearchArea() : m_searchVideoArea;
}

void CMainDialog::GiveDisplayArea(const WinRect& area, bool fullScreen) {
    if (m_rgbDisplay) {
        // Full screen keeps screen coordinates; the window's areas become client ones.
        if (m_state.Mode() == ViewMode::Search)
            m_rgbDisplay->SetSearchArea(ToClient(m_state, area));
        else
            m_rgbDisplay->SetLiveArea(fullScreen ? area : ToClient(m_state, area), fullScreen);
        m_videoArea->update();
        return;
    }
    // Paused meanwhile, so no frame lands between the old layout and the new one.
    if (!m_directXDisplay)
        return;
    m_directXDisplay->Pause();
    m_directXDisplay->SetVideoArea(area, fullScreen);
    m_directXDisplay->Resume();
    // Whatever of the widget the new area leaves out is painted black once, not left as it was.
    m_videoArea->update();
}

void CMainDialog::ClearDisplayStores() {
    if (m_directXDisplay)
        m_directXDisplay->ClearSearchStores();
    if (m_rgbDisplay)
        m_rgbDisplay->ClearSearchStores();
}

void CMainDialog::PaintDivisionEmpty(int division) {
    if (m_rgbDisplay && division >= 0 && division < kDivisionCount)
        m_rgbDisplay->PaintDivisionEmpty(m_state.divisions[division].rect.Load());
    m_videoArea->update();
}
