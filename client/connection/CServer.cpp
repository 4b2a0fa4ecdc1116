/*
 * Runs one recorder's connection on its own thread: login, live and search streams, log queries,
 * and passing frames to the displays. Requests are posted to the thread and handled there one
 * after another; results are posted back to the main window or to the caller's context object. The
 * frame timer or the library's signal starts FetchFrames, which peeks a header into m_header;
 * HandOffFrame then takes the picture and fills the shared packet under the display's mutex. Open
 * sets m_handle and Disconnect puts it back to -1, and a negative handle means there is no
 * connection to work on.
 */
#include "connection/CServer.h"

#include "ClientStrings.h"
#include "app/FixedText.h"
#include "app/MessagePosting.h"
#include "app/PlaybackRequest.h"
#include "connection/ConnectionReports.h"
#include "connection/FrameAcceptance.h"
#include "connection/FrameConversion.h"
#include "connection/IConnectionHost.h"
#include "connection/SearchPlayRequest.h"
#include "display/CDisplayThread.h"
#include "display/FramePacket.h"
#include "logs/LogItem.h"
#include "search/DayLog.h"

#include <QTimer>
#include <cstring>

namespace {
// The recorder library's timeout for a login.
constexpr int kLoginTimeoutMs = 5000;
// NoFrame counts up to this number and gives up on the call after it: with 4, failures one to four
// are counted and the fifth in a row closes the connection.
constexpr int kMaxFailures = 4;

// The recorder library's notification, called on a thread of the library's: it goes to the
// connection thread, which reads what it needs from the library and tells the main window.
void PostNotification(void* context, unsigned message, unsigned wParam, long lParam) {
    PostToThread(static_cast<CServer*>(context), message, wParam, static_cast<std::intptr_t>(lParam));
}

void FramesQueued(void* context) {
    static_cast<CServer*>(context)->SignalFramesQueued();
}

// The two codes by which the recorder turns a stream down. StartLive and OnSearchPlay can close
// the connection on them, while other errors leave it open.
bool Refused(int code) {
    return code == DVR_ERR_STREAM_BUSY || code == DVR_ERR_REFUSED;
}
} // namespace

// One log query between two pages. It lives in m_logQuery and is touched only in calls running on
// the connection thread, so it needs no lock; the query number tells late messages of an earlier
// query from those of this one.
struct LogQueryRun {
    unsigned query;
    LogRangeReader reader;
    QObject* context;
    CServer::LogQueryDone done;
};

// The cancel token is made with the object rather than in Open, so AbandonLogin has a valid token
// to use before, during and after a login.
CServer::CServer(SharedState& state, int slot, IConnectionHost* host)
    : CMessageThread(QStringLiteral("CServer %1").arg(slot)), m_state(state), m_slot(slot), m_host(host),
      m_loginCancel(dvrNewOpenCancel()) {
    Messages().On(WM_SERVER_CONNECT, [this](AppMessage& m) {
        OnConnect(reinterpret_cast<TreeItemHandle>(m.WParam()), m.LParamAs<RecorderEntry>());
    });
    // A wParam of 1 asks for the single camera in lParam; with other values OnLivePlay ignores the
    // camera and asks for all of them.
    Messages().On(WM_LIVE_PLAY,
                  [this](AppMessage& m) { OnLivePlay(m.WParam() == 1, static_cast<int>(m.LParam())); });
    Messages().On(WM_SEARCH_PLAY,
                  [this](AppMessage& m) { OnSearchPlay(*m.LParamAs<const SearchPlayRequest>()); });
    Messages().On(WM_STREAM_STOP, [this](AppMessage&) { StopStream(); });
    Messages().On(WM_FRAME_FETCHED, [this](AppMessage&) { HandOff(); });
    // A message without a date becomes an invalid QDate, which adds no day to the result but still
    // counts for the first and last index of the month check.
    Messages().On(WM_CHECK_RECORDED_DAY, [this](AppMessage& m) {
        OnCheckRecordedDay(static_cast<int>(m.WParam()), m.TakePayload<QDate>().value_or(QDate()));
    });
    Messages().On(WM_LOAD_DAY_MAP,
                  [this](AppMessage& m) { OnLoadDayMap(m.TakePayload<QDate>().value_or(QDate())); });
    Messages().On(WM_DVR_NOTIFY,
                  [this](AppMessage& m) { OnNotify(static_cast<unsigned>(m.WParam()), m.LParam()); });
    Messages().On(WM_SETUP_REQUEST, [this](AppMessage& m) { OnSetupRequest(m.LParamAs<RecorderEntry>()); });
    InstallBackupMessages();
}

// The thread has to be stopped before the token is freed, because a login still running in Open is
// using it.
CServer::~CServer() {
    Stop();
    dvrFreeOpenCancel(m_loginCancel);
}

// Called directly and not posted: during a login the connection thread is blocked inside the
// library, and a posted request would wait until that login had ended by itself.
void CServer::AbandonLogin() {
    dvrCancelOpen(m_loginCancel);
}

// A new query replaces one still running, whose done is then not called. If the time zone can't be
// read, done(false) is posted without any entries.
void CServer::QueryLog(unsigned query, const QDateTime& from, const QDateTime& to, QObject* context,
                       LogQueryDone done) {
    PostCall(Receiver(), [this, query, from, to, context, done = std::move(done)]() mutable {
        std::int32_t zone[2];
        if (!ReadZone(zone)) {
            m_logQuery.reset();
            PostCall(context, [done] { done(false); });
            return;
        }
        m_logQuery.reset(new LogQueryRun{query, LogRangeReader(ToDvrTime(from, zone), ToDvrTime(to, zone)),
                                         context, std::move(done)});
        ReadLogPage(query);
    });
}

// The number is compared so that a cancel arriving late can't drop a newer query. A cancelled
// query's done is not called.
void CServer::CancelLogQuery(unsigned query) {
    PostCall(Receiver(), [this, query] {
        if (m_logQuery && m_logQuery->query == query)
            m_logQuery.reset();
    });
}

// Reads one page and posts itself for the next, so stopping, disconnecting or cancelling can come
// in between. A page call left over from a cancelled or replaced query ends at the first check.
void CServer::ReadLogPage(unsigned query) {
    if (!m_logQuery || m_logQuery->query != query)
        return;
    const auto post = [this, query](const _sDVR_LOG_ENTRY& entry) {
        auto payload = std::make_unique<PayloadOf<LogItem>>(MakeLogItem(entry));
        // The address is read before the payload is moved into the post. It stays valid
        // afterwards, because moving the unique_ptr leaves the object on the heap where it is.
        const auto address = reinterpret_cast<std::intptr_t>(&payload->value);
        PostToWindow(m_state.mainWindow, WM_LOG_DATA, query, address, std::move(payload));
    };
    const LogRangeReader::Step step =
        m_logQuery->reader.ReadPage(RecorderLog(m_handle.load(), kAllLogKinds), post);
    if (step == LogRangeReader::Step::More) {
        // The next page after whatever was posted to this thread meanwhile.
        PostCall(Receiver(), [this, query] { ReadLogPage(query); });
        return;
    }
    // After the entries, so the viewer has them all when it hears the end.
    PostCall(m_logQuery->context, [done = std::move(m_logQuery->done),
                                   complete = step == LogRangeReader::Step::Done] { done(complete); });
    m_logQuery.reset();
}

// The buffers are sized before the thread starts, since its handlers write into them without
// checking. A thread that has already run to its end also counts as started.
bool CServer::Start() {
    m_video.assign(kVideoBufferBytes, 0);
    m_audio.assign(DVR_AUDIO_FRAME_BYTES, 0);
    m_work1.assign(kVideoBufferBytes, 0);
    start();
    return isRunning() || isFinished() ? true : false;
}

// The timer is created here and not in the constructor because a QTimer works on the thread it
// belongs to; this way Tick runs on the connection thread.
void CServer::OnThreadStart() {
    m_timer = new QTimer;
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] { Tick(); });
}

void CServer::OnThreadEnd() {
    // A connection still open when the thread ends is closed here, on its own thread, so the
    // library posts nothing more to an object about to go.
    Disconnect(nullptr);
    // Deleted after Disconnect, which still stops it, and on the thread that made it.
    // StartFrameTimer and StopFrameTimer check for the null left behind.
    delete m_timer;
    m_timer = nullptr;
    // Buffers go with the thread; the object may be asked about its handle until it is deleted.
    std::vector<std::uint8_t>().swap(m_work1);
}

void CServer::RequestDisconnect(TreeItemHandle treeItem) {
    PostCall(Receiver(), [this, treeItem] { Disconnect(treeItem); });
}

// The reply is posted in every case: without a connection it carries DVR_ERR_CLOSED and a zeroed
// time.
void CServer::RequestClock(QObject* context, ClockReply reply) {
    PostCall(Receiver(), [this, context, reply = std::move(reply)] {
        _sDVR_DTIME now{};
        const int handle = m_handle.load();
        const int result = handle < 0 ? DVR_ERR_CLOSED : dvrGetCurrentDTime(handle, &now);
        PostCall(context, [reply, result, now] { reply(result, now); });
    });
}

// The caller passes the handle it saw. If the connection has closed or has a different handle by
// the time the request runs, the camera command is dropped rather than sent to another connection.
void CServer::RequestPtz(int handle, int camera, int command, int value, int value2) {
    PostCall(Receiver(), [this, handle, camera, command, value, value2] {
        if (handle >= 0 && handle == m_handle.load())
            dvrControlPTZ(handle, static_cast<std::uint16_t>(camera), command,
                          static_cast<std::uint8_t>(value), value2);
    });
}

void CServer::PostToMain(unsigned id, std::uintptr_t wParam, std::intptr_t lParam) {
    PostToWindow(m_state.mainWindow, id, wParam, lParam);
}

// The check of m_entry keeps a connection without an entry from counting as active while no
// recorder is active, when both pointers would be null.
bool CServer::IsActive() const {
    return m_entry && m_state.activeRecorder.load() == m_entry;
}

// Shared by the visible and the quiet login. Each successful dvrSocketStartUp needs one
// dvrSocketCleanUp: a failed login makes it here, an open connection makes it in Disconnect. With
// steps on, a success posts four progress steps and a failed open two.
int CServer::Open(const RecorderEntry& login, LoginResult& result, bool steps) {
    const auto step = [this, steps] {
        if (steps)
            PostToMain(WM_LOGIN_PROGRESS_STEP);
    };
    dvrSocketStartUp();
    step();

    const DvrNotifyTarget target{&PostNotification, this};
    const int handle = dvrOpenCancellable(login.address, std::atoi(login.port), login.userName,
                                          login.password, &target, kLoginTimeoutMs, m_loginCancel);
    step();
    if (handle == -1) {
        // The error is fetched before the socket clean-up, while the library still holds the state
        // of the failed login.
        const int code = dvrGetLastError(-1);
        dvrSocketCleanUp();
        return code;
    }
    // Stored before the frame signal is installed, so whatever a signal sets off finds the handle.
    // Signals are ignored until StartFrameTimer sets m_timerRunning.
    m_handle = handle;
    result.handle = handle;
    dvrSetFrameSignal(handle, &FramesQueued, this);
    // The window counts a quiet login's connection once it takes it on.
    if (steps)
        result.connectedCount = ++m_state.connectedCount;
    step();

    int model = 0;
    dvrGetDvrVersion(handle, &model, 0);
    m_modelCode = model;
    result.modelCode = model;
    result.cameraCount = m_cameraCount = dvrCameraCountForModel(model);
    step();
    return DVR_OK;
}

// Logs in without starting a stream or setting m_entry, so the connection isn't tied to a tree
// item until RequestAdopt. The login data is copied into the call, so the caller's entry may
// change or go meanwhile.
void CServer::RequestQuietLogin(const RecorderEntry& login, QObject* context, LoginReply reply) {
    PostCall(Receiver(), [this, login, context, reply = std::move(reply)] {
        LoginResult result;
        const int code = Open(login, result, false);
        if (code == DVR_OK) {
            int group = 0;
            dvrGetAccountGroup(result.handle, &group);
            result.accountGroup = group;
        }
        PostCall(context, [reply, code, result] { reply(code, result); });
    });
}

// Ties a quietly opened connection to its entry and tree item. If the connection has closed in the
// meantime, only the two pointers are set, and done is still posted.
void CServer::RequestAdopt(TreeItemHandle treeItem, RecorderEntry* entry, bool live, QObject* context,
                           std::function<void()> done) {
    PostCall(Receiver(), [this, treeItem, entry, live, context, done = std::move(done)] {
        m_treeItem = treeItem;
        m_entry = entry;
        // The camera info is in the table before the window shows the cameras, as at a login.
        if (m_handle.load() >= 0) {
            m_searchMonth = m_searchDay = -1;
            if (live) {
                StartLive(-1);
                // If StartLive was refused in the setup view it has already disconnected; the
                // timer then stays off, because StartFrameTimer returns on a negative handle.
                StartFrameTimer();
            } else {
                ReadCameraInfo();
            }
        }
        PostCall(context, done);
    });
}

// The visible login. After Open's four progress steps come one for the stream and one for the
// account group, six in all, before the progress is closed and WM_CONNECTION_CHANGED with 1 hands
// the result to the window. A failure closes the progress first and then posts the code.
void CServer::OnConnect(TreeItemHandle treeItem, RecorderEntry* entry) {
    if (!entry)
        return;
    m_treeItem = treeItem;
    m_entry = entry;
    m_state.refused = 0;
    PostToMain(WM_LOGIN_PROGRESS_OPEN);
    LoginResult result;
    if (const int code = Open(*entry, result, true); code != DVR_OK) {
        PostToMain(WM_LOGIN_PROGRESS_CLOSE);
        PostToMain(WM_CONNECT_FAILED, 0, code);
        return;
    }
    const int handle = result.handle;

    StartLive(-1);
    PostToMain(WM_LOGIN_PROGRESS_STEP);

    int group = 0;
    dvrGetAccountGroup(handle, &group);
    result.accountGroup = group;
    PostToMain(WM_LOGIN_PROGRESS_STEP);
    PostToMain(WM_LOGIN_PROGRESS_CLOSE);
    auto payload = MakePayload<LoginResult>(result);
    PostToWindow(m_state.mainWindow, WM_CONNECTION_CHANGED, 1, reinterpret_cast<std::intptr_t>(treeItem),
                 std::move(payload));

    m_searchMonth = m_searchDay = -1;
    StartFrameTimer();
}

// Notifications still queued when the connection closes are dropped here. The details are read
// from the library on this thread and travel in the notice, so the window needs no library call
// for them.
void CServer::OnNotify(unsigned kind, std::intptr_t lParam) {
    const int handle = m_handle.load();
    RecorderNotice notice;
    notice.slot = m_slot;
    notice.handle = handle;
    if (handle < 0)
        return;
    if (kind == DVR_NOTIFY_EVENT) {
        notice.hasEvent = dvrGetNotify(handle, &notice.event) == DVR_OK;
        if (!notice.hasEvent)
            return;
        // The window refreshes the titles from the table; the table is filled here.
        if (notice.event.code == DVR_EVENT_TITLES_CHANGED || notice.event.code == DVR_EVENT_CAMERAS_CHANGED)
            ReadCameraInfo();
    }
    if (kind == DVR_NOTIFY_BACKUP_FAILED)
        dvrGetBackupError(handle, &notice.backupError);
    PostToWindow(m_state.mainWindow, WM_DVR_NOTIFY, kind, lParam, MakePayload<RecorderNotice>(notice));
}

// The zone is zeroed first, so the caller has defined values even when this returns false.
bool CServer::ReadZone(std::int32_t zone[2]) {
    zone[0] = zone[1] = 0;
    const int handle = m_handle.load();
    return handle >= 0 && dvrGetTimezone(handle, zone) == DVR_OK;
}

// One call per day, with indexes 0 to 30 whatever the month's length: index 0 empties the list and
// index 30 sends it. For April, index 30 has no valid date, adds nothing and still ends the check,
// so the caller must not leave it out.
void CServer::OnCheckRecordedDay(int dayIndex, const QDate& day) {
    if (dayIndex == 0)
        m_recordedDays.clear();
    std::int32_t zone[2];
    if (day.isValid() && ReadZone(zone) && DayHasRecordings(day, zone, RecorderLog(m_handle.load())))
        m_recordedDays.push_back(day);
    if (dayIndex == 30)
        PostToWindow(m_state.mainWindow, WM_MONTH_CHECK_DONE, 0, 0,
                     MakePayload<std::vector<QDate>>(std::move(m_recordedDays)));
}

void CServer::OnLoadDayMap(const QDate& day) {
    DayMapBytes map{};
    std::int32_t zone[2];
    const bool read =
        ReadZone(zone) && ReadDayMap(day, zone, m_cameraCount, RecorderLog(m_handle.load()), map);
    // Without a payload the window knows the log could not be read.
    PostToWindow(m_state.mainWindow, WM_DAY_MAP_READY, 0, 0, read ? MakePayload<DayMapBytes>(map) : nullptr);
}

// On failure the slot is cleared, so titles and covert flags of an earlier read don't linger in
// the shared table.
void CServer::ReadCameraInfo() {
    _sDVR_CAMERA_INFO info{};
    if (dvrCopyCameraInfo(m_handle.load(), &info) == DVR_OK)
        m_state.cameraInfo.Set(m_slot, info);
    else
        m_state.cameraInfo.Clear(m_slot);
}

// A negative camera asks for all 16 mask bits; camera 3 gives 1 << 3, the mask 8. The running
// stream is stopped before the new one is requested. In the setup view a refusal sets the refused
// flag and closes the connection.
void CServer::StartLive(int camera) {
    m_state.refused = 0;
    const bool fourCameras = m_cameraCount == 4;
    m_audioSettings = ReadAudioSettings(m_state, fourCameras);
    const auto audioCamera = static_cast<std::uint16_t>(m_audioSettings.camera);
    const int handle = m_handle.load();
    dvrStopStream(handle);
    const unsigned mask = camera < 0 ? 0xFFFFu : (1u << camera);
    const int result = dvrPlayLiveStream(handle, mask, audioCamera, 0);
    if (result == DVR_OK)
        m_streamStopped = false;
    if (Refused(result) && m_state.Mode() == ViewMode::RemoteSetup) {
        m_state.refused = 1;
        Disconnect(m_treeItem);
        return;
    }
    ReadCameraInfo();
}

void CServer::StartFrameTimer() {
    if (!m_timer || m_handle.load() < 0)
        return;
    int selected = 0;
    // Each step clears the lowest set bit, so the loop runs once per selected camera: 1011 becomes
    // 1010, then 1000, then 0, which counts 3. The count affects the period only in search mode.
    for (std::uint32_t mask = m_state.searchCameraMask.load(); mask; mask &= mask - 1)
        ++selected;
    const ViewMode mode = m_state.Mode();
    m_timer->start(mode == ViewMode::Search ? FrameTimerPeriodMs(mode, selected) : kWatchPeriodMs);
    m_timerRunning = true;
    m_timerStopped = false;
    m_streamStopped = false;
    m_failures = 0;
    m_sinceFrame.start();
    m_state.stallCounters[m_slot] = 0;
    m_state.playbackStallCounter = 0;
}

// Stops only the fetching. The library's stream goes on until StopStream or Disconnect ends it.
void CServer::StopFrameTimer() {
    m_timerRunning = false;
    if (m_timer)
        m_timer->stop();
}

bool CServer::StopStream() {
    // The exchange lets this part run once per started timer, so a second stop request doesn't set
    // the backup and playback flags again.
    if (m_timerRunning.exchange(false)) {
        if (m_timer)
            m_timer->stop();
        m_timerStopped = true;
        m_backupStopped = true;
        m_state.searchPlaying = 0;
        m_state.playbackStallCounter = 0;
    }
    // If the library fails to stop the stream, m_streamStopped stays false and the next call tries
    // again.
    if (!m_streamStopped && m_handle.load() >= 0)
        m_streamStopped = dvrStopStream(m_handle.load()) == DVR_OK;
    return m_streamStopped;
}

// Safe to repeat for the library, since the exchange gives the handle out once and it is closed
// once. A null tree item closes without telling the window; otherwise the message goes out even if
// no connection was open.
void CServer::Disconnect(TreeItemHandle treeItem) {
    StopStream();
    if (treeItem)
        PostToMain(WM_CONNECTION_CHANGED, 0, reinterpret_cast<std::intptr_t>(treeItem));
    const int handle = m_handle.exchange(-1);
    if (handle >= 0) {
        // The signal is taken off before the close, so the library doesn't call into this object
        // for a handle that is going away.
        dvrSetFrameSignal(handle, nullptr, nullptr);
        EndBackupsWithConnection();
        dvrClose(handle);
        dvrSocketCleanUp();
    }
}

// A stream still running keeps the cameras it has, and only the timer and its counters start
// afresh. The camera choice counts only after StopStream has ended the stream.
void CServer::OnLivePlay(bool oneCamera, int camera) {
    if (m_handle.load() < 0)
        return;
    if (m_streamStopped)
        StartLive(oneCamera ? camera : -1);
    StartFrameTimer();
}

// Replaces the running stream with a search stream. WM_SEARCH_PLAY_STARTED is posted after a
// success and after an ordinary error alike; a refusal posts none and ends the connection instead.
void CServer::OnSearchPlay(const SearchPlayRequest& request) {
    const int handle = m_handle.load();
    if (handle < 0)
        return;
    dvrStopStream(handle);
    const int result =
        dvrPlaySearchStream(handle, &request.from, &request.to, static_cast<unsigned>(request.cameraMask),
                            request.direction, request.speed, 0);
    if (result == DVR_OK) {
        _sDVR_CAMERA_INFO info{};
        if (dvrCopyCameraInfo(handle, &info) == DVR_OK) {
            m_state.cameraInfo.Set(m_slot, info);
            // Forgets the day of the previous search, so the first frame of this one sets the day
            // that HandOffFrame holds playback to.
            m_searchMonth = m_searchDay = -1;
            StartFrameTimer();
            m_state.searchPlaying = 1;
        }
        PostToMain(WM_SEARCH_PLAY_STARTED);
        return;
    }
    if (Refused(result)) {
        const ViewMode mode = m_state.Mode();
        if (mode != ViewMode::Live && mode != ViewMode::FullScreen)
            PostToHost(m_state.mainWindow, m_host, [](IConnectionHost& h) { h.ReturnToLive(); });
        const QString reason = ClientStrings::Load(IDS_REMOTE_DISCONNECTED);
        // Posted before Disconnect posts its WM_CONNECTION_CHANGED, so the window has the reason
        // when it learns of the loss.
        PostToHost(m_state.mainWindow, m_host, [slot = m_slot, reason](IConnectionHost& h) {
            h.SetPendingDisconnectReason(slot, reason);
        });
        Disconnect(m_treeItem);
        return;
    }
    m_state.searchPlaying = 0;
    PostToMain(WM_SEARCH_PLAY_STARTED);
}

void CServer::Tick() {
    if (!m_timerRunning.load()) {
        m_timer->stop();
        return;
    }
    // The frame limit applies per wake-up: the count starts again here and in OnFramesQueued, but
    // not in HandOff, which goes on with the same allowance.
    m_framesThisTick = 0;
    // A frame already taken waits for its hand-off, which goes on taking frames itself.
    if (!m_fetchPending)
        FetchFrames();
}

void CServer::SignalFramesQueued() {
    // Search playback takes its frames at the timer's pace alone.
    if (m_state.Mode() == ViewMode::Search || !m_timerRunning.load())
        return;
    // Only the first signal posts a call: ten frames queued before OnFramesQueued runs cause one
    // wake-up, not ten.
    if (!m_framesSignalled.exchange(true))
        PostCall(Receiver(), [this] { OnFramesQueued(); });
}

void CServer::OnFramesQueued() {
    // Cleared before fetching, so a frame that arrives during the fetch posts a new wake-up.
    // Cleared afterwards, that signal would be swallowed and the frame would wait for the timer.
    m_framesSignalled = false;
    if (!m_timerRunning.load() || m_state.Mode() == ViewMode::Search)
        return;
    m_framesThisTick = 0;
    if (!m_fetchPending)
        FetchFrames();
}

// Peeking fills m_header but leaves the frame in the library's queue, so each frame must also be
// taken, even when it is thrown away, or the next peek would return it again. The loop ends at the
// frame limit, on an empty queue, on an error, when the timer is off, or at a second picture.
void CServer::FetchFrames() {
    bool handedOff = false;
    while (m_framesThisTick < kMaxFramesPerTick && m_timerRunning.load()) {
        const int handle = m_handle.load();
        const int peeked = handle < 0 ? DVR_ERR_CLOSED : dvrPeekFrame(handle, &m_header, 0);
        // A stream that ended (a search played to its end) says so at once, and playback stops
        // on it; afterwards it is no more a failure of the connection than a quiet stream.
        const bool ended = peeked == DVR_ERR_NO_STREAM && !m_state.searchPlaying.load();
        if (peeked == DVR_ERR_NO_FRAME || ended) {
            // Nothing yet: a failure only once the library's frame timeout has passed in vain,
            // as a waiting peek would have reported it.
            if (m_sinceFrame.elapsed() >= kNoFrameMs) {
                m_sinceFrame.start();
                NoFrame();
            }
            return;
        }
        // Other errors count at once, without the wait. A search stream that ends while still
        // marked as playing comes here too, and NoFrame asks the window to stop playback.
        if (peeked != DVR_OK) {
            NoFrame();
            return;
        }
        m_sinceFrame.start();
        m_failures = 0;
        m_state.stallCounters[m_slot] = 0;
        ++m_framesThisTick;

        if (m_header.kind == DVR_FRAME_AUDIO) {
            // Only the active recorder is heard, and not while muted or in the setup view.
            if (dvrGetFrame(handle, m_audio.data(), &m_header, DVR_FORMAT_YUV420, 1, 0) == DVR_OK &&
                IsActive() && !m_state.audioMuted.load() && m_state.Mode() != ViewMode::RemoteSetup) {
                // A length of 0 or one beyond the buffer is replaced by the full buffer size, so
                // the copy never reads past m_audio.
                const std::size_t length = m_header.length > 0 && m_header.length <= m_audio.size()
                                               ? m_header.length
                                               : m_audio.size();
                PostToWindow(
                    m_state.mainWindow, WM_AUDIO_PLAYOUT, 0, 0,
                    MakePayload<std::vector<std::uint8_t>>(m_audio.begin(), m_audio.begin() + length));
            }
            continue;
        }
        if (m_header.length == 0) {
            TakeFrame(m_video.data());
            continue;
        }
        // The active recorder's rights apply with its first picture after a mode change, shown or
        // not: a recorder none of whose cameras is in a division would otherwise keep the mode
        // buttons disabled for good.
        if (IsActive() && !m_state.rightsApplied.exchange(1))
            PostToHost(m_state.mainWindow, m_host, [](IConnectionHost& h) { h.ApplyActiveAccountGroup(); });
        if (!AcceptVideoFrame(m_state, m_slot, m_header.camera)) {
            TakeFrame(m_video.data());
            continue;
        }
        if (m_state.Mode() == ViewMode::Search && IsActive() &&
            UpdateSearchPacing(m_state, m_header.camera, m_cameraCount))
            PostToHost(m_state.mainWindow, m_host, [](IConnectionHost& h) { h.StartPacingRedraw(33); });
        // One picture a wake-up is handed off at once; the next goes as its own message, so
        // requests posted meanwhile are not kept waiting behind a burst of frames.
        if (handedOff) {
            // The second picture has been peeked but not taken, and m_header describes it. While
            // the flag is set, Tick and OnFramesQueued don't fetch, as another peek would
            // overwrite that header before HandOff uses it.
            m_fetchPending = true;
            PostToThread(this, WM_FRAME_FETCHED);
            return;
        }
        HandOffFrame();
        handedOff = true;
    }
}

// The call also rewrites m_header with the taken frame's values. False covers a closed connection,
// a failed call and an empty frame.
bool CServer::TakeFrame(void* buffer) {
    const int handle = m_handle.load();
    return handle >= 0 && dvrGetFrame(handle, buffer, &m_header, DVR_FORMAT_YUV420, 1, 0) == DVR_OK &&
           m_header.length != 0;
}

// Decides what a failure means: too many in a row end the connection, one during playback stops
// the playback and resets the count, and others are only counted. A quiet live stream gets here
// once per kNoFrameMs, so it is closed after five such waits.
void CServer::NoFrame() {
    if (m_failures == kMaxFailures) {
        StopFrameTimer();
        const ViewMode mode = m_state.Mode();
        if (mode != ViewMode::Live && mode != ViewMode::FullScreen && mode != ViewMode::Idle)
            PostToHost(m_state.mainWindow, m_host, [](IConnectionHost& h) { h.ReturnToLive(); });
        PostToHost(m_state.mainWindow, m_host, [](IConnectionHost& h) { h.FailLiveBackup(); });
        const QString reason = ClientStrings::Load(IDS_REMOTE_DISCONNECTED);
        PostToHost(m_state.mainWindow, m_host, [slot = m_slot, reason](IConnectionHost& h) {
            h.SetPendingDisconnectReason(slot, reason);
        });
        Disconnect(m_treeItem);
        m_failures = 0;
    } else if (m_state.Mode() == ViewMode::Search && m_state.searchPlaying.load()) {
        PostToHost(m_state.mainWindow, m_host, [](IConnectionHost& h) { h.StopPlayback(); });
        m_failures = 0;
    } else {
        ++m_failures;
    }
}

void CServer::HandOff() {
    // Cleared before FetchFrames, which may set it again. With three pictures waiting, the first
    // is handed off at once, the second through this message, and the third by the FetchFrames
    // call below, within the frame limit.
    m_fetchPending = false;
    HandOffFrame();
    FetchFrames();
}

void CServer::HandOffFrame() {
    // The peeked frame is taken on every path, shown or not, so the next peek sees the next one.
    const ViewMode mode = m_state.Mode();
    // Kept in locals because TakeFrame rewrites m_header, and the conversions must use the sizes
    // that were checked.
    const int width = m_header.width;
    const int height = m_header.height;
    // Three bytes a pixel is the largest layout used, so one test covers the others: 704 by 480
    // needs 1,013,760 bytes as BGR, 675,840 as YUY2 and 506,880 as YUV 4:2:0. The cast comes first
    // so the product isn't computed as int.
    if (width <= 0 || height <= 0 || static_cast<std::size_t>(width) * height * 3 > kVideoBufferBytes) {
        TakeFrame(m_video.data());
        return;
    }
    if (mode == ViewMode::Search) {
        if (!m_state.searchPlaying.load()) {
            TakeFrame(m_video.data());
            return;
        }
        // Playback stays within one day. If the first frame is from 14 March, the first one from
        // 15 March is dropped and the window is asked to stop.
        if (m_searchMonth < 0) {
            m_searchMonth = m_header.time.month;
            m_searchDay = m_header.time.day;
        } else if (m_header.time.month != m_searchMonth || m_header.time.day != m_searchDay) {
            TakeFrame(m_video.data());
            PostToHost(m_state.mainWindow, m_host, [](IConnectionHost& h) { h.StopPlayback(); });
            return;
        }
    }

    const bool covert = m_state.cameraInfo.IsCovert(m_slot, m_header.camera);
    SharedFramePacket& packet = FramePacket();
    // Called under the frame mutex and after the frame is taken, so header and picture in the
    // shared packet belong together for whoever reads it under the same lock.
    const auto fillHeader = [&] {
        packet.handle = m_handle.load();
        packet.slot = m_slot;
        packet.header = m_header;
    };
    const auto packetAddress = reinterpret_cast<std::intptr_t>(&packet);
    const bool playing = mode == ViewMode::Search && m_state.searchPlaying.load();

    if (mode != ViewMode::RemoteSetup && m_state.Display() != DisplayMode::Rgb) {
        // The YUV display scales the decoded picture where the library keeps it: the library
        // lends it with the packet, and no copy of the frame is made on this side.
        m_state.doubleClickArmed = 1;
        CDisplayThread* yuv = m_state.yuvDisplay.load();
        if (!yuv) {
            TakeFrame(m_video.data());
            return;
        }
        {
            std::lock_guard lock(yuv->FrameMutex());
            _sDVR_PICTURE& lent = FramePacketPicture();
            const int handle = m_handle.load();
            int taken = handle < 0 ? DVR_ERR_CLOSED : dvrTakePicture(handle, &lent, &m_header, 0);
            // A library that can't lend pictures copies the frame into the packet's own bytes
            // instead. The lent picture is released first, so an earlier one doesn't stay attached
            // to the packet.
            if (taken == DVR_ERR_NOT_SUPPORTED) {
                dvrReleasePicture(&lent);
                taken = TakeFrame(packet.picture) ? DVR_OK : DVR_ERR_NO_FRAME;
            }
            if (taken != DVR_OK)
                return;
            fillHeader();
        }
        // Told only once the packet is free: woken while this thread still held it, the display
        // would block on the lock at once and wake a second time for every frame.
        PostToThread(yuv, WM_FRAME_READY, 0, packetAddress);
        if (playing)
            PostToMain(WM_PLAYBACK_FRAME_TIME, 0, packetAddress);
        return;
    }

    // The RGB pictures are converted from where the frame lies.
    if (!TakeFrame(m_video.data()))
        return;
    // Works only on this thread's own buffers, so it runs before the lock is taken and the display
    // is held up for less time.
    const auto toYuy2 = [&] { Yuv420ToYuy2(m_video.data(), width, height, m_work1.data()); };
    if (mode == ViewMode::RemoteSetup) {
        // The setup picture goes to the preview window, not to a display; the display is needed
        // here for the mutex that guards the shared packet.
        CDisplayThread* display = m_state.yuvDisplay.load();
        if (!display)
            display = m_state.rgbDisplay.load();
        QObject* preview = m_state.setupPreviewWindow.load();
        if (!display || !preview)
            return;
        toYuy2();
        {
            std::lock_guard lock(display->FrameMutex());
            dvrReleasePicture(&FramePacketPicture()); // the packet's bytes hold the frame from here on
            // Painted over before the conversion, so a covert camera's picture doesn't reach the
            // packet that the preview reads.
            if (covert)
                FillCovertYuy2(m_work1.data(), width, height);
            Yuy2ToBgrBottomUp(m_work1.data(), width, height, packet.picture);
            fillHeader();
        }
        PostToWindow(preview, WM_FRAME_READY, 0, packetAddress);
        return;
    }

    m_state.doubleClickArmed = 1;
    CDisplayThread* rgb = m_state.rgbDisplay.load();
    if (!rgb)
        return;
    toYuy2();
    // Covert cameras are painted over in this path except during search. The same flag goes to the
    // display as wParam 1, telling it that the picture was filled.
    const bool fill = covert && mode != ViewMode::Search;
    {
        std::lock_guard lock(rgb->FrameMutex());
        dvrReleasePicture(&FramePacketPicture());
        if (fill)
            FillCovertYuy2(m_work1.data(), width, height);
        Yuy2ToBgrBottomUp(m_work1.data(), width, height, packet.picture);
        fillHeader();
    }
    PostToThread(rgb, WM_FRAME_READY, fill ? 1 : 0, packetAddress);
    if (playing)
        PostToMain(WM_PLAYBACK_FRAME_TIME, 0, packetAddress);
}
