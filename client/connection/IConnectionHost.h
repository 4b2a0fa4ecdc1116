#pragma once

#include "app/MessagePosting.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

struct RecorderEntry;

// What a connection thread asks of the main window beyond the message catalogue. Requests are
// queued to the window's thread with PostToHost and run there, never on the connection thread.
class IConnectionHost {
public:
    // Back to the live view (a recorder stopped answering in another view).
    virtual void ReturnToLive() = 0;
    // The text shown once the connection of the recorder in `slot` is closed.
    virtual void SetPendingDisconnectReason(int slot, const QString& reason) = 0;
    // Playback ran into trouble or into the next day.
    virtual void StopPlayback() = 0;
    // Playback pacing: redraw the stored pictures every `periodMs`.
    virtual void StartPacingRedraw(int periodMs) = 0;
    // The first picture after a mode change: the active recorder's rights apply.
    virtual void ApplyActiveAccountGroup() = 0;
    // A running live backup failed with its recorder.
    virtual void FailLiveBackup() = 0;
    // A running search backup of the active recorder lost its connection.
    virtual void FailSearchBackup() {}

    // The main window's side of connection changes (user-interface thread).
    virtual void EnterIdle() = 0;
    virtual void LeaveFullScreen() = 0;
    virtual void DisableRecorderControls() = 0;
    virtual void RepaintVideo() = 0;
    // The recorder becomes the active one (null: none).
    virtual void MakeActive(RecorderEntry* entry) = 0;
    // The connection panel shows the recorder's state (and its cameras while connected).
    virtual void ShowConnectionState(RecorderEntry* entry, bool connected) = 0;
    virtual void CloseLoginProgress() = 0;
    virtual void RestoreWindow() = 0;

protected:
    ~IConnectionHost() = default;
};

// Runs a request on the host's thread. `context` is the host's QObject (the main window); a null
// host drops the request.
inline void PostToHost(QObject* context, IConnectionHost* host,
                       std::function<void(IConnectionHost&)> request) {
    if (!host)
        return;
    PostCall(context, [host, request = std::move(request)] { request(*host); });
}
