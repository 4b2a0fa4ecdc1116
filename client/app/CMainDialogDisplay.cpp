// The main window's side of the display thread: creating and ending it, the messages it is sent,
// and the redraw requests of painting and activation.
#include "app/CMainDialog.h"
#include "app/CVideoAreaWidget.h"
#include "app/MessagePosting.h"
#include "display/CDirectXDisplay.h"
#include "display/ChannelLabels.h"
#include "ptzaudio/CDialogLeftControl.h"

void CMainDialog::PostToDisplay(unsigned id, std::uintptr_t wParam, std::intptr_t lParam,
                                std::unique_ptr<MessagePayload> payload) {
    // With the RGB display the messages go to its thread once there is one; nowhere until then.
    if (m_state.Display() == DisplayMode::DirectDraw)
        PostToThread(m_directXDisplay, id, wParam, lParam, std::move(payload));
}

void CMainDialog::CreateDisplayThread() {
    if (m_state.Display() != DisplayMode::DirectDraw) {
        EndDisplayThread();
        return;
    }
    if (m_directXDisplay)
        return;
    auto* display = new CDirectXDisplay(m_state, this, m_liveVideoArea, false);
    if (!display->Start()) {
        // The display has told the window why (WM_DISPLAY_INIT_FAILED) when it could not prepare.
        delete display;
        return;
    }
    m_directXDisplay = display;
    m_state.yuvDisplay = display;
    connect(display, &CDirectXDisplay::ptzControlsVisible, this, [this](bool visible) {
        if (m_leftControl)
            visible ? m_leftControl->ShowPtzControls() : m_leftControl->HidePtzControls();
    });
    m_videoArea->SetDisplay(display);
    m_displayAvailable = true;
}

void CMainDialog::EndDisplayThread() {
    if (!m_directXDisplay)
        return;
    CDirectXDisplay* display = m_directXDisplay;
    m_directXDisplay = nullptr;
    m_state.yuvDisplay = nullptr;
    m_videoArea->SetDisplay(nullptr);
    display->Stop();
    delete display;
}

void CMainDialog::PostDisplayRedraw() {
    if (!m_directXDisplay)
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
    return m_directXDisplay ? m_directXDisplay->VideoArea() : m_liveVideoArea;
}

void CMainDialog::GiveDisplayArea(const WinRect& area) {
    // Paused meanwhile, so no frame lands between the old layout and the new one.
    if (!m_directXDisplay)
        return;
    m_directXDisplay->Pause();
    m_directXDisplay->SetVideoArea(area, false);
    m_directXDisplay->Resume();
    // Whatever of the widget the new area leaves out is painted black once, not left as it was.
    m_videoArea->update();
}
