#pragma once

#include "app/CMessageThread.h"

class CDialogSplash;

// The splash during start-up. The progress travels as the start-up promised: the main window
// posts WM_SPLASH_PROGRESS to this thread, whose message map hands each step on to the splash
// window. Only the user-interface thread may create and paint widgets, so the window itself lives
// there: Pump (after each step) lets it show the steps handed on so far, and the pauses of the
// start-up keep dispatching, so the splash stays drawn while the main window is built.
class CSplashThread : public CMessageThread {
    Q_OBJECT
public:
    explicit CSplashThread(int bitmapId);
    ~CSplashThread() override;

    // Creates and shows the splash window, then starts the thread (user-interface thread).
    bool Start();

    // Shows the steps posted so far: waits until the thread has handed them on, then paints.
    void Pump();

    // Waits for the steps posted so far, lets the window close and closes it, and ends the thread.
    // Returns the bar's position at the close.
    int CloseSplash();

    CDialogSplash* Window() const { return m_window; }
    int BitmapId() const { return m_bitmapId; }

    // A pause of the start-up that keeps the splash drawn (events other than input are
    // dispatched). On a platform nobody looks at (offscreen tests) there is nothing to show, so
    // the pauses are skipped.
    static void Pause(int milliseconds);
    static int PauseLength(int milliseconds);

private:
    // Waits until the thread has handled every message posted to it before this call.
    bool WaitForThread(int timeoutMs);

    const int m_bitmapId;
    // Owned here; written before the thread starts and deleted after it ended, so the thread may
    // read it without a lock.
    CDialogSplash* m_window = nullptr;
};
