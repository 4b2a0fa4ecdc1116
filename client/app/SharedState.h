#pragma once

#include "app/WinGeometry.h"
#include "connection/CameraInfoTable.h"
#include "connection/CameraNode.h"
#include "connection/RecorderEntry.h"
#include "display/ChannelLabels.h"

#include <QString>
#include <array>
#include <atomic>
#include <cstdint>

class QObject;
class CDisplayThread;

enum class ViewMode : std::int32_t {
    Live = 0,
    Search = 1,
    RemoteSetup = 2,
    Idle = 3,
    FullScreen = 4,
    LocalSetup = 5,
};

// Where search playback stands.
enum class PlaybackState : std::int32_t { Stopped = 0, Playing = 1, Paused = 2 };

enum class DisplayMode : std::int32_t {
    DirectDraw = 0, // the YUV display path
    Rgb = 1,
};

constexpr int kMaxRecorders = 16;
constexpr int kMaxConnected = 4;
constexpr int kDivisionCount = 16;
constexpr int kChannelSlots = kMaxRecorders * 16;

// One live division of the video area. Written by the user-interface thread (drops, clearing)
// and the display thread (layout); read by both. No lock: every field is one word written whole.
struct LiveDivision {
    AtomicRect rect; // screen coordinates with the YUV display, client coordinates with RGB
    std::atomic<std::uint8_t> assigned{0};
    std::atomic<std::int32_t> slot{-1};
    // While the division's picture is marked as stale: its age in seconds as the mark shows it;
    // -1 otherwise. Written by the display thread (and by its area calls, which blacken the
    // pictures); screen readers read it with the division.
    std::atomic<std::int32_t> staleSeconds{-1};
};

// One channel slot (recorder slot x 16 + camera). Written by the user-interface thread (drops,
// clearing, mode changes) and the display thread (active again when a frame arrives).
struct ChannelRecord {
    std::atomic<std::int32_t> slot{0};
    std::atomic<std::uint8_t> active{0};
    std::atomic<std::int32_t> division{-1};
};

// One division of the search layout: division i shows camera i of the active recorder.
struct SearchDivision {
    AtomicRect rect;
    std::atomic<std::uint8_t> enabled{0};
};

// The process-wide state that the main window, the connection threads and the display thread
// share. Fields are read and written without a lock, each an atomic of one byte or one word.
// Writers: the user-interface thread for everything except where a field says otherwise.
class SharedState {
public:
    SharedState();
    SharedState(const SharedState&) = delete;
    SharedState& operator=(const SharedState&) = delete;

    // Empties every division and channel record, as at start-up.
    void ResetDivisions();

    // Publishes the fields of the local settings that other threads read.
    void ApplyLocalSettings(const struct LocalSettings& settings);

    ViewMode Mode() const { return static_cast<ViewMode>(viewMode.load()); }
    ViewMode PreviousMode() const { return static_cast<ViewMode>(previousViewMode.load()); }
    void SetMode(ViewMode m) { viewMode.store(static_cast<std::int32_t>(m)); }
    void SetPreviousMode(ViewMode m) { previousViewMode.store(static_cast<std::int32_t>(m)); }
    DisplayMode Display() const { return static_cast<DisplayMode>(displayMode.load()); }

    // "Ubo %d - ..." titles count 31000 plus the active recorder's cameras.
    int ModelNumber() const;

    static QString AppTitle() { return QStringLiteral("Ubo Remote"); }

    std::atomic<std::int32_t> viewMode{static_cast<std::int32_t>(ViewMode::Idle)};
    std::atomic<std::int32_t> previousViewMode{static_cast<std::int32_t>(ViewMode::Idle)};
    std::atomic<std::int32_t> displayMode{static_cast<std::int32_t>(DisplayMode::DirectDraw)};

    // The local settings other threads read: on-screen texts (display thread) and the live audio
    // camera by model (connection threads). Written by the user-interface thread at start-up and
    // when the settings are saved.
    std::atomic<std::uint8_t> osdName{1};
    std::atomic<std::uint8_t> osdDate{1};
    std::atomic<std::uint8_t> osdResolution{1};
    std::atomic<std::uint8_t> osdServerName{1};
    std::atomic<std::int32_t> audioChannel4{0};
    std::atomic<std::int32_t> audioChannel16{0};

    std::array<std::atomic<RecorderEntry*>, kMaxRecorders> recorders{};
    std::atomic<std::int32_t> recorderCount{0};
    std::atomic<std::int32_t> connectedCount{0}; // never above kMaxConnected
    std::atomic<RecorderEntry*> activeRecorder{nullptr};
    std::atomic<RecorderEntry*> selectedRecorder{nullptr};
    std::atomic<RecorderEntry*> previousActiveRecorder{nullptr};

    // Set once by the user-interface thread during start-up, before any worker thread exists;
    // read-only afterwards.
    QObject* mainWindow = nullptr;
    WinRect windowOrigin;

    // The display threads, or null. Written by the user-interface thread when it creates or ends
    // them (ending one only while no connection thread streams to it).
    std::atomic<CDisplayThread*> yuvDisplay{nullptr};
    std::atomic<CDisplayThread*> rgbDisplay{nullptr};

    // Camera titles and covert flags per recorder slot (its own lock).
    CameraInfoTable cameraInfo;

    // Connections and playback.
    // Writers: connection threads (set when a search stream runs) and the user-interface thread.
    std::atomic<std::uint8_t> searchPlaying{0};
    // Set by a connection thread when the recorder refused a stream in the setup view; the main
    // window shows it once the connection is closed.
    std::atomic<std::uint8_t> refused{0};
    // Stream-error events per recorder slot: counted up by the user-interface thread, reset by
    // the slot's connection thread with every frame.
    std::array<std::atomic<std::int32_t>, kMaxRecorders> stallCounters{};
    std::atomic<std::int32_t> playbackStallCounter{0};
    // Per recorder slot: 1 while a connection lost without the operator's Disconnect is being
    // tried again. Written by the connection manager (user-interface thread); the connection
    // panel, its menus and its toolbar read it.
    std::array<std::atomic<std::uint8_t>, kMaxRecorders> retrying{};
    // The account group's rights were applied since the last mode change (user-interface thread
    // clears it, the active recorder's connection thread asks for them on its first frame).
    std::atomic<std::uint8_t> rightsApplied{0};
    // Search playback as the main window drives it (user-interface thread writes; the display
    // thread reads it for every search frame). The direction and the minute the picker follows
    // are the window's own (CMainDialog), not shared.
    std::atomic<PlaybackState> playbackState{PlaybackState::Stopped};
    // Cameras chosen on the time bar for playback (time bar writes), and per camera of the active
    // recorder the frames since the last pacing check and whether it fell behind (the active
    // recorder's connection thread writes, the display reads).
    std::atomic<std::uint32_t> searchCameraMask{0xFFFF};
    std::array<std::atomic<std::int32_t>, kDivisionCount> searchFrameCounters{};
    std::array<std::atomic<std::uint8_t>, kDivisionCount> searchBehind{};
    // The live audio's mute box and the loudspeaker volume (audio page writes).
    std::atomic<std::uint8_t> audioMuted{0};
    std::atomic<std::uint32_t> audioVolume{0};
    // The camera shown by the camera setup page's preview, and the preview window (setup page).
    std::atomic<std::int32_t> setupPreviewCamera{-1};
    std::atomic<QObject*> setupPreviewWindow{nullptr};

    // Divisions. Writers: user-interface thread and display thread (see the records above).
    std::array<std::atomic<CameraNode*>, kChannelSlots> cameraNodes{};
    std::array<LiveDivision, kDivisionCount> divisions;
    std::array<ChannelRecord, kChannelSlots> channels;
    std::array<SearchDivision, kDivisionCount> searchDivisions;
    std::array<ChannelRecord, kDivisionCount> searchChannels;

    std::atomic<std::int32_t> liveDivisionCount{16};
    std::atomic<std::int32_t> searchDivisionCount{4};
    std::atomic<std::int32_t> liveZoomedDivision{-1};
    std::atomic<std::int32_t> searchZoomedDivision{-1};
    std::atomic<std::int32_t> liveCountBeforeZoom{0};
    std::atomic<std::int32_t> searchCountBeforeZoom{0};
    std::atomic<std::int32_t> lastHitDivision{-1};
    std::atomic<std::int32_t> lastHitSlot{0};
    std::atomic<CameraNode*> ptzCamera{nullptr};
    // Cleared by the user-interface thread when it takes a live double click; set again by a
    // connection thread each time it hands a frame on, so one double click is taken per frame.
    std::atomic<std::uint8_t> doubleClickArmed{1};

    // Labels and camera titles drawn over the pictures (its own lock).
    ChannelLabels channelLabels;
};

// The process's one shared state.
SharedState& Shared();
