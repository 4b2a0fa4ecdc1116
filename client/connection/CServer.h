#pragma once

#include "app/CMessageThread.h"
#include "app/SharedState.h"
#include "qvdvrsdk.h"

#include <atomic>
#include <vector>

class IConnectionHost;
class QTimer;

// The connection thread of one recorder slot: logs in, starts and stops the live and search
// streams, and pulls frames on a thread timer, converting them and handing them to the display.
// Commanded with thread messages; reports with window messages to the main window.
//
// Threads: the message handlers, the frame timer and the frame buffers belong to this thread.
// StopStream and Disconnect may also run on the user-interface thread while this thread waits in
// the recorder library on the same handle; the fields they share are atomics.
class CServer final : public CMessageThread {
    Q_OBJECT
public:
    static constexpr std::size_t kVideoBufferBytes = 704 * 576 * 3;

    CServer(SharedState& state, int slot, IConnectionHost* host);
    ~CServer() override;

    // Allocates the work buffers and starts the thread; false when it could not start.
    bool Start();

    // Stops the frame timer and the stream; returns whether the stream is stopped.
    bool StopStream();

    // Stops the stream, reports the disconnection (when a tree item is given) and closes the
    // connection. Safe to call more than once and from either thread.
    void Disconnect(TreeItemHandle treeItem);

    int Handle() const { return m_handle.load(); }
    int Slot() const { return m_slot; }
    int ModelCode() const { return m_modelCode.load(); }
    bool IsTimerRunning() const { return m_timerRunning.load(); }

private:
    void OnThreadStart() override;
    void OnThreadEnd() override;

    void OnConnect(TreeItemHandle treeItem, RecorderEntry* entry);
    void OnLivePlay(bool oneCamera, int camera);
    void OnSearchPlay(const struct SearchPlayRequest& request);
    void StartLive(int camera); // -1 for all cameras
    void StartFrameTimer();
    void StopFrameTimer();
    void ReadCameraInfo();
    void Tick();
    void NoFrame();
    void HandOff();
    void PostToMain(unsigned id, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
    bool IsActive() const;

    SharedState& m_state;
    const int m_slot;
    IConnectionHost* m_host;

    std::atomic<int> m_handle{-1};
    std::atomic<int> m_modelCode{0};
    RecorderEntry* m_entry = nullptr;
    TreeItemHandle m_treeItem = nullptr;

    // Frame timer: the QTimer lives on this thread; m_timerRunning is how the other thread
    // "kills" it (the tick sees it cleared and stops).
    QTimer* m_timer = nullptr;
    std::atomic<bool> m_timerRunning{false};
    std::atomic<bool> m_timerStopped{true};
    std::atomic<bool> m_backupStopped{true};
    std::atomic<bool> m_streamStopped{true};
    int m_failures = 0;

    // Frame buffers, sized once (this thread only).
    _sDVR_FRAME_HEADER m_header{};
    std::vector<std::uint8_t> m_video;
    std::vector<std::uint8_t> m_audio;
    std::vector<std::uint8_t> m_work1;
    std::vector<std::uint8_t> m_work2;

    // Month and day of the first frame of the current playback, -1 for none.
    int m_searchMonth = -1;
    int m_searchDay = -1;
};
