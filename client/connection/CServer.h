#pragma once

#include "app/CMessageThread.h"
#include "app/SharedState.h"
#include "backup/BackupNames.h"
#include "ptzaudio/AudioSettings.h"
#include "qvdvrsdk.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CSetupRecord;
class IConnectionHost;
struct LogQueryRun;
class QTimer;

// The connection thread of one recorder slot: logs in, starts and stops the live and search
// streams, and pulls frames on a thread timer, converting them and handing them to the display.
// Commanded with thread messages and queued requests; reports with window messages to the main
// window.
//
// Threads: every call into the recorder library for this recorder runs on this thread, and so do
// the message handlers, the frame timer and the frame buffers. The user-interface thread only
// posts to it (messages, RequestDisconnect, RequestClock) and reads the atomics below; it never
// waits on it except when the thread ends, which takes at most one recorder request's timeout.
class CServer final : public CMessageThread {
    Q_OBJECT
public:
    static constexpr std::size_t kVideoBufferBytes = 704 * 576 * 3;
    // Frames taken from the recorder library per timer tick at most, so that one busy recorder
    // cannot keep the thread's other messages waiting.
    static constexpr int kMaxFramesPerTick = 16;
    // How long the pump waits without a frame before it counts a failure (the recorder library's
    // timeout for a frame).
    static constexpr int kNoFrameMs = 5000;
    // Outside Search the library signals each queued frame and the pump takes it at once; the
    // timer then only looks for a stream gone quiet or broken, and need not wake the thread a
    // hundred times a second for that. Search keeps the timer's period: it paces playback.
    static constexpr int kWatchPeriodMs = 100;

    CServer(SharedState& state, int slot, IConnectionHost* host);
    ~CServer() override;

    // Allocates the work buffers and starts the thread; false when it could not start.
    bool Start();

    // Called on the library's receiving thread when a frame was queued.
    void SignalFramesQueued();

    // Stops the stream, reports the disconnection (when a tree item is given) and closes the
    // connection, on this thread after what was posted before.
    void RequestDisconnect(TreeItemHandle treeItem);
    // Gives up the login this thread runs, or the next one it begins, at once: the program ends,
    // or the recorder is no longer tried, and the thread is to end without waiting out the
    // login's timeout. Any thread; returns at once.
    void AbandonLogin();

    // A login of the program's own, trying again a connection that was lost: no login dialog, no
    // message, and nothing shown or streamed until Adopt. It logs in with `login`, a copy of the
    // recorder's address, port and credentials, so the recorder's entry may go meanwhile. `reply`
    // runs on `context`'s thread with the library's result and, on DVR_OK, what the login found
    // (its connectedCount left to the caller).
    using LoginReply = std::function<void(int result, const struct LoginResult& login)>;
    void RequestQuietLogin(const RecorderEntry& login, QObject* context, LoginReply reply);
    // Takes the connection of a quiet login on as the recorder's (its entry and tree item), reads
    // its camera info and starts its live stream and frames unless `live` is false (the view
    // streams none now; the window starts it with the next live view). Then `done` runs on
    // `context`'s thread.
    void RequestAdopt(TreeItemHandle treeItem, RecorderEntry* entry, bool live, QObject* context,
                      std::function<void()> done);

    // Reads the recorder's clock on this thread; `reply` runs on `context`'s thread with the
    // library's result and the time (with the recorder's zone pair).
    using ClockReply = std::function<void(int result, const _sDVR_DTIME& now)>;
    void RequestClock(QObject* context, ClockReply reply);

    // Live backups (CServerBackup.cpp): the recorder library's start and stop run on this thread;
    // `reply` runs on `context`'s thread with the library's result.
    using ResultReply = std::function<void(int result)>;
    void RequestLiveBackupStart(QObject* context, const BackupNames::LiveEntries& entries, ResultReply reply);
    void RequestLiveBackupStop(QObject* context, ResultReply reply);
    // The log viewer's query of a range, on this thread a page at a time so the thread's other
    // messages go on between pages. Each entry goes to the main window as WM_LOG_DATA (wParam
    // `query`, lParam and payload the LogItem); then `done` runs on `context`'s thread (an object
    // that outlives this thread), false when the log could not be read to the end. A new query
    // replaces one still running.
    using LogQueryDone = std::function<void(bool complete)>;
    void QueryLog(unsigned query, const QDateTime& from, const QDateTime& to, QObject* context,
                  LogQueryDone done);
    // Stops the query with this number, if it still runs; its `done` is not called.
    void CancelLogQuery(unsigned query);

    // A PTZ command for one camera, in order with the ones posted before it. It goes to the
    // recorder only while `handle` is still this thread's connection: a command aimed at a closed
    // connection never reaches a later one. The result is not looked at: a failed move shows nothing.
    void RequestPtz(int handle, int camera, int command, int value, int value2);
    // Remote setup (CServerSetup.cpp). The record is written on this thread and read back;
    // `reply` runs on `context`'s thread with the library's result and whether the recorder now
    // holds exactly what was sent. The record is not touched elsewhere until the reply.
    using SetupWriteReply = std::function<void(int result, bool readBackSame)>;
    void RequestWriteSetup(QObject* context, std::shared_ptr<CSetupRecord> record, std::string password,
                           SetupWriteReply reply);
    // Gives the recorder's setup lock back.
    void RequestReleaseSetup();

    int Handle() const { return m_handle.load(); }
    int Slot() const { return m_slot; }
    int ModelCode() const { return m_modelCode.load(); }
    bool IsTimerRunning() const { return m_timerRunning.load(); }

private:
    void OnThreadStart() override;
    void OnThreadEnd() override;

    void OnConnect(TreeItemHandle treeItem, RecorderEntry* entry);
    // Opens the connection and reads the model code; with `steps`, counts the connection and
    // posts a login dialog step after each part. The library's result.
    int Open(const RecorderEntry& login, struct LoginResult& result, bool steps);
    void OnLivePlay(bool oneCamera, int camera);
    void OnSearchPlay(const struct SearchPlayRequest& request);
    void OnNotify(unsigned kind, std::intptr_t lParam);
    void OnSetupRequest(RecorderEntry* entry);
    // Search backups (CServerBackup.cpp).
    void InstallBackupMessages();
    void OnSearchBackupStart(struct SearchBackupOrder& order);
    void OnSearchBackupChannelDone(bool saved, int camera);
    void OnSearchBackupStop();
    // The connection closes: the library closes a live backup's files with it.
    void EndBackupsWithConnection();
    // The calendar's month check, one day a message; the answer goes with the last day's.
    void OnCheckRecordedDay(int dayIndex, const QDate& day);
    void OnLoadDayMap(const QDate& day);
    void ReadLogPage(unsigned query);
    bool ReadZone(std::int32_t zone[2]);
    bool StopStream();
    void Disconnect(TreeItemHandle treeItem);
    void StartLive(int camera); // -1 for all cameras
    void StartFrameTimer();
    void StopFrameTimer();
    void ReadCameraInfo();
    void Tick();
    void OnFramesQueued();
    void FetchFrames();
    void NoFrame();
    void HandOff();
    void HandOffFrame();
    // Takes the peeked frame out of the library's queue into buffer; false when it is gone.
    bool TakeFrame(void* buffer);
    void PostToMain(unsigned id, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
    bool IsActive() const;

    SharedState& m_state;
    const int m_slot;
    IConnectionHost* m_host;

    // Made with the object, freed with it once the thread has ended; the library cancels it from
    // any thread and this thread's login watches it.
    DvrOpenCancel* const m_loginCancel;

    // Written by this thread; the user-interface thread reads them.
    std::atomic<int> m_handle{-1};
    std::atomic<int> m_modelCode{0};
    std::atomic<bool> m_timerRunning{false};
    // Set by the library's receiving thread when it posts OnFramesQueued, cleared by this thread
    // when that runs: one such message waits at a time, however many frames come meanwhile.
    std::atomic<bool> m_framesSignalled{false};

    // This thread only.
    RecorderEntry* m_entry = nullptr;
    TreeItemHandle m_treeItem = nullptr;
    int m_cameraCount = 0;
    QTimer* m_timer = nullptr;
    bool m_timerStopped = true;
    bool m_backupStopped = true;
    bool m_streamStopped = true;
    int m_failures = 0;
    QElapsedTimer m_sinceFrame; // since the last frame, or the last failure counted
    int m_framesThisTick = 0;
    bool m_fetchPending = false; // a peeked frame waits for WM_FRAME_FETCHED

    _sDVR_FRAME_HEADER m_header{};
    std::vector<std::uint8_t> m_video;
    std::vector<std::uint8_t> m_audio;
    AudioSettings m_audioSettings; // as read at the last live start
    std::vector<std::uint8_t> m_work1;

    // Backups. The search backup's cameras still running (their request values; -1 once done), and
    // whether a live backup runs or was closed with the connection.
    std::array<std::int32_t, DVR_MAX_CAMERAS> m_backupCameras{};
    bool m_searchBackupRunning = false;
    bool m_liveBackupRunning = false;
    bool m_liveBackupClosed = false;

    // Days of the month being checked that hold recordings.
    std::vector<QDate> m_recordedDays;

    // The log query being read, or null (this thread only).
    std::unique_ptr<LogQueryRun> m_logQuery;

    // Month and day of the first frame of the current playback, -1 for none.
    int m_searchMonth = -1;
    int m_searchDay = -1;
};
