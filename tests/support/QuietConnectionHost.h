#pragma once

#include "app/SharedState.h"
#include "connection/IConnectionHost.h"

// The main window's side of connections reduced to what keeps the video flowing: the recorder that
// connects becomes the active one, the last disconnection goes back to Idle, the rest is ignored.
class QuietConnectionHost : public IConnectionHost {
public:
    explicit QuietConnectionHost(SharedState& state) : m_state(state) {}
    void ReturnToLive() override {}
    void SetPendingDisconnectReason(int, const QString&) override {}
    void StopPlayback() override {}
    void StartPacingRedraw(int) override {}
    void ApplyActiveAccountGroup() override {}
    void FailLiveBackup() override {}
    void EnterIdle() override { m_state.SetMode(ViewMode::Idle); }
    void LeaveFullScreen() override {}
    void DisableRecorderControls() override {}
    void RepaintVideo() override {}
    void MakeActive(RecorderEntry* entry) override { m_state.activeRecorder = entry; }
    void ShowConnectionState(RecorderEntry*, bool) override {}
    void CloseLoginProgress() override {}
    void RestoreWindow() override {}

private:
    SharedState& m_state;
};
