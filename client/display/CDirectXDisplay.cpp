#include "display/CDirectXDisplay.h"

#include "ClientBitmaps.h"
#include "ClientTemplates.h"
#include "app/DivisionModel.h"
#include "app/MessagePosting.h"
#include "display/DisplayRules.h"

#include <QPainter>
#include <cstring>

namespace {
std::atomic<bool> g_failPreparation{false};
std::atomic<YuvScaler::Algorithm> g_algorithm{YuvScaler::kDefaultAlgorithm};
std::atomic<CDirectXDisplay::DrawObserver> g_drawObserver{nullptr};

// The largest picture that travels, and the blue that stands for a covert camera's picture (two
// pixels of packed 4:2:2).
constexpr int kMaxWidth = 704;
constexpr int kMaxHeight = 576;
// The covert camera's blue: luma and the two chroma samples of the recorders' covert fill.
constexpr std::uint8_t kCovertY = 0x28, kCovertU = 0xEF, kCovertV = 0x6D;

QRect ToQRect(const WinRect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// 480- and 576-line pictures carry two fields stacked; the first field alone is shown.
int ShownLines(int height) {
    return (height == 480 || height == 576) ? height / 2 : height;
}
} // namespace

void CDirectXDisplay::FailPreparationForTests(bool fail) {
    g_failPreparation = fail;
}

void CDirectXDisplay::SetScalerAlgorithm(YuvScaler::Algorithm algorithm) {
    g_algorithm = algorithm;
}

void CDirectXDisplay::SetDrawObserverForBenchmarks(DrawObserver observer) {
    g_drawObserver = observer;
}

CDirectXDisplay::CDirectXDisplay(SharedState& state, QObject* mainWindow, const WinRect& videoArea,
                                 bool fullScreen)
    : CVideoDisplay(QStringLiteral("CDirectXDisplay"), state), m_state(state), m_mainWindow(mainWindow),
      m_fullScreen(fullScreen), m_scaler(g_algorithm.load()) {
    m_area = videoArea;
    m_area.top += 1;
    m_state.liveDivisionCount = 16;
    m_state.searchDivisionCount = 4;
    m_state.lastHitDivision = -1;
    m_state.lastHitSlot = 0;
    m_state.ptzCamera = nullptr;
    LayoutDivisions(m_state, 16, m_area);
    InstallMessageMap();
    m_initialised = Prepare();
    if (!m_initialised)
        PostToWindow(m_mainWindow, WM_DISPLAY_INIT_FAILED);
}

CDirectXDisplay::~CDirectXDisplay() {
    // The loop ends before the pictures and the scaler it draws with go.
    Stop();
    // The decoder's buffer the packet borrowed goes back with the display that drew from it.
    std::lock_guard lock(FrameMutex());
    dvrReleasePicture(&FramePacketPicture());
}

bool CDirectXDisplay::Prepare() {
    if (g_failPreparation.load() || !m_scaler.Probe())
        return false;
    m_noVideo = ClientBitmaps::LoadImage(IDB_NO_VIDEO).convertToFormat(QImage::Format_RGB32);
    if (m_noVideo.isNull())
        return false;
    // One flat plane each, so any picture width reads it with its own strides.
    m_covertY.assign(std::size_t(kMaxWidth) * kMaxHeight, kCovertY);
    m_covertU.assign(std::size_t(kMaxWidth) * kMaxHeight / 4, kCovertU);
    m_covertV.assign(std::size_t(kMaxWidth) * kMaxHeight / 4, kCovertV);

    // Until a view draws, the area shows the picture the window has under it.
    m_composition = QImage(std::max(m_area.Width(), 0), std::max(m_area.Height(), 0), QImage::Format_RGB32);
    m_composition.fill(Qt::black);
    const QImage background = ClientBitmaps::LoadImage(IDB_VIDEO_BACKGROUND);
    if (!background.isNull() && !m_composition.isNull()) {
        QPainter painter(&m_composition);
        painter.drawImage(QPoint(0, -1), background);
    }
    return true;
}

bool CDirectXDisplay::Start() {
    if (!m_initialised)
        return false;
    start(QThread::HighestPriority);
    return isRunning();
}

void CDirectXDisplay::InstallMessageMap() {
    MessageMap& map = Messages();
    map.On(WM_FRAME_READY, [this](AppMessage& m) { OnFrameReady(m); });
    map.On(WM_SET_DIVISIONS, [this](AppMessage& m) { OnSetDivisions(static_cast<int>(m.LParam())); });
    map.On(WM_DIVISION_DBLCLICK, [this](AppMessage& m) {
        if (const WinPoint* p = m.LParamAs<const WinPoint>())
            OnDoubleClick(*p);
    });
    map.On(WM_DIVISION_CLICK, [this](AppMessage& m) {
        if (const WinPoint* p = m.LParamAs<const WinPoint>())
            OnClick(static_cast<int>(m.WParam()), *p);
    });
    map.On(WM_DIVISION_CLEAR, [this](AppMessage& m) { OnClearDivision(static_cast<int>(m.WParam())); });
    map.On(WM_DISPLAY_REDRAW, [this](AppMessage&) { OnRedraw(); });
    map.On(WM_DISPLAY_REFRESH, [this](AppMessage& m) { OnRefresh(m.WParam()); });
    map.On(WM_DISPLAY_REDRAW_PAUSED, [this](AppMessage&) { OnRedrawPaused(); });
}

// --- The user-interface thread's calls ----------------------------------------------------------

void CDirectXDisplay::SetVideoArea(const WinRect& area, bool fullScreen) {
    if (m_state.Mode() == m_state.PreviousMode())
        return;
    {
        std::lock_guard lock(m_compositionLock);
        m_area = area;
        m_fullScreen = fullScreen;
        const QSize size(std::max(area.Width(), 0), std::max(area.Height(), 0));
        if (m_composition.size() != size)
            m_composition = QImage(size, QImage::Format_RGB32);
        m_composition.fill(Qt::black);
        Stale().ForgetAll();
        m_livePictures = false;
    }
    const ViewMode mode = m_state.Mode();
    if (mode == ViewMode::Live || mode == ViewMode::FullScreen) {
        m_drawn = false;
        LayoutDivisions(m_state, m_state.liveDivisionCount.load(), area);
    } else if (mode == ViewMode::Search) {
        for (int i = 0; i < kDivisionCount; ++i) {
            m_state.searchChannels[i].slot = i;
            m_state.searchChannels[i].active = 0;
            m_state.searchChannels[i].division = i;
            m_state.searchDivisions[i].enabled = 0;
        }
        const RecorderEntry* active = m_state.activeRecorder.load();
        const int cameras = active ? active->cameraCount : 0;
        const int count = cameras == 8 ? 9 : cameras;
        m_state.searchDivisionCount = count;
        LayoutSearchDivisions(m_state, count, area);
    }
}

void CDirectXDisplay::Pause() {
    // Under the lock, so a frame being drawn now either lands before the black or not at all.
    std::lock_guard lock(m_compositionLock);
    m_paused = true;
    m_composition.fill(Qt::black);
    Stale().ForgetAll();
    m_livePictures = false;
}

void CDirectXDisplay::Resume() {
    m_paused = false;
}

void CDirectXDisplay::UpdateCameraTitles(int /*handle*/, int recorderSlot) {
    ::UpdateCameraTitles(m_state, recorderSlot);
}

void CDirectXDisplay::ClearSearchStores() {
    std::lock_guard lock(FrameMutex());
    m_stores.Clear();
}

bool CDirectXDisplay::CopySearchStore(int camera, SharedFramePacket& to) {
    if (camera < 0 || camera >= SearchFrameStores::kCount)
        return false;
    std::lock_guard lock(FrameMutex());
    if (m_stores[camera].slot == -1)
        return false;
    std::memcpy(&to, &m_stores[camera], sizeof to);
    return true;
}

void CDirectXDisplay::SetVideoWidget(QObject* widget) {
    std::lock_guard lock(m_widgetLock);
    m_videoWidget = widget;
}

QRect CDirectXDisplay::PaintVideo(QPainter& painter, const QPoint& screenOrigin, const QRect& clip) const {
    std::lock_guard lock(m_compositionLock);
    const QRect image = ToQRect(m_area).translated(screenOrigin);
    const QRect target = image.intersected(clip);
    if (target.isEmpty() || m_composition.isNull())
        return {};
    painter.drawImage(target.topLeft(), m_composition, target.translated(-image.topLeft()));
    return target;
}

QImage CDirectXDisplay::Composition() const {
    std::lock_guard lock(m_compositionLock);
    return m_composition.copy();
}

WinRect CDirectXDisplay::VideoArea() const {
    std::lock_guard lock(m_compositionLock);
    return m_area;
}

bool CDirectXDisplay::IsFullScreen() const {
    std::lock_guard lock(m_compositionLock);
    return m_fullScreen;
}

// --- The display thread ---------------------------------------------------------------------------

QRect CDirectXDisplay::ToImage(const WinRect& screen) const {
    return ToQRect(screen).translated(-m_area.left, -m_area.top).intersected(m_composition.rect());
}

QRect CDirectXDisplay::ToScreen(const QRect& image) const {
    return image.translated(m_area.left, m_area.top);
}

void CDirectXDisplay::ReportChanged(const QRect& screen, std::uintptr_t tag) {
    auto payload = MakePayload<WinRect>(
        WinRect{screen.left(), screen.top(), screen.left() + screen.width(), screen.top() + screen.height()});
    const auto* rect = &static_cast<PayloadOf<WinRect>*>(payload.get())->value;
    std::lock_guard lock(m_widgetLock);
    PostToWindow(m_videoWidget, WM_DISPLAY_REFRESH, tag, reinterpret_cast<std::intptr_t>(rect),
                 std::move(payload));
}

OsdSwitches CDirectXDisplay::Switches() const {
    return {m_state.osdName.load() != 0, m_state.osdDate.load() != 0, m_state.osdResolution.load() != 0,
            m_state.osdServerName.load() != 0};
}

void CDirectXDisplay::Outline(QPainter& painter, const QRect& r) {
    // Two white pixels along the inside of the division's edges.
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 2), Qt::white);
    painter.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), Qt::white);
    painter.fillRect(QRect(r.left(), r.top(), 2, r.height()), Qt::white);
    painter.fillRect(QRect(r.right() - 1, r.top(), 2, r.height()), Qt::white);
}

void CDirectXDisplay::OnFrameReady(AppMessage& m) {
    auto* packet = m.LParamAs<SharedFramePacket>();
    // Only the shared packet and this thread's own stores are ever drawn.
    if (!packet || (packet != &FramePacket() && m_stores.IndexOf(packet) < 0))
        return;
    if (m_paused.load())
        return;
    std::lock_guard frameLock(FrameMutex());
    DrawFrame(*packet);
}

void CDirectXDisplay::DrawFrame(SharedFramePacket& packet) {
    const int camera = packet.header.camera;
    if (m_state.Mode() == ViewMode::Search && m_state.playbackState.load() == PlaybackState::Playing &&
        camera < kDivisionCount) {
        if (&packet != &m_stores[camera])
            CopyFramePacket(packet, m_stores[camera]);
        NoteSearchFrame(m_state, camera);
    }
    m_drawn = true;
    if (packet.slot == -1)
        return;
    const FrameRoute route = RouteFrame(m_state, packet.slot, camera);
    if (!route.draw)
        return;

    const int width = packet.header.width;
    const int height = packet.header.height;
    if (width < 2 || height < 1 || width > kMaxWidth || height > kMaxHeight)
        return;
    // The packet holds the recorder library's planar 4:2:0 picture, planes one after the other,
    // two fields stacked; or the library lent the decoded picture itself, rows in picture order,
    // whose first field is every other row.
    const _sDVR_PICTURE& lent = FramePacketPicture();
    const bool isLent =
        &packet == &FramePacket() && lent.plane[0] && lent.width == width && lent.height == height;
    const std::size_t lumaBytes = std::size_t(width) * height;
    const int shown = ShownLines(height);
    const int rowStep = isLent && shown < height ? 2 : 1;
    const std::uint8_t* y = packet.picture;
    const std::uint8_t* u = packet.picture + lumaBytes;
    const std::uint8_t* v = packet.picture + lumaBytes + lumaBytes / 4;
    int yStride = width;
    int chromaStride = width / 2;
    if (isLent) {
        y = lent.plane[0];
        u = lent.plane[1];
        v = lent.plane[2];
        yStride = lent.stride[0] * rowStep;
        chromaStride = lent.stride[1] * rowStep;
    }
    if (route.covert) {
        y = m_covertY.data();
        u = m_covertU.data();
        v = m_covertV.data();
        yStride = width;
        chromaStride = width / 2;
    }

    OsdBlock osd;
    const ChannelLabels::Texts texts = route.search ? m_state.channelLabels.Search(route.channel)
                                                    : m_state.channelLabels.Live(route.channel);
    osd.label = texts.label;
    osd.title = texts.title;
    osd.resolution = OsdText::Resolution(width, height);
    osd.dateTime = OsdText::DateTime(packet.header.time);
    osd.covert = route.covert;
    osd.slot = route.channel;
    const OsdSwitches switches = Switches();

    QRect changed;
    {
        std::lock_guard lock(m_compositionLock);
        const QRect target = ToImage(route.rect);
        if (target.isEmpty() || m_paused.load())
            return;
        std::uint8_t* dst = m_composition.bits() + std::size_t(target.top()) * m_composition.bytesPerLine() +
                            std::size_t(target.left()) * 4;
        const std::size_t dstBytes =
            std::size_t(m_composition.sizeInBytes()) - std::size_t(dst - m_composition.bits());
        if (!m_scaler.ScaleYuv420(y, yStride, u, v, chromaStride, width, shown, dst,
                                  static_cast<int>(m_composition.bytesPerLine()), target.width(),
                                  target.height(), dstBytes))
            return;
        osd.division = target;
        m_osd.Draw(m_composition, osd, switches);
        if (route.outline) {
            QPainter painter(&m_composition);
            Outline(painter, target);
        }
        if (!route.search) {
            Stale().Drawn(route.division, route.channel, NowMs());
            m_livePictures = true;
        }
        changed = ToScreen(target);
    }
    if (const DrawObserver observer = g_drawObserver.load(std::memory_order_relaxed))
        observer(packet);
    ++m_framesDrawn;
    if (!route.search)
        WatchStale();
    ReportChanged(changed);
}

std::int64_t CDirectXDisplay::MarkStale() {
    QRect changed;
    std::int64_t next = -1;
    {
        std::lock_guard lock(m_compositionLock);
        const std::int64_t now = NowMs();
        if (!m_paused.load() && !m_composition.isNull())
            changed = DrawDueMarks(m_composition, now);
        next = Stale().NextDueMs(now);
    }
    if (!changed.isEmpty())
        ReportChanged(changed);
    return next;
}

void CDirectXDisplay::OnSetDivisions(int count) {
    WinRect area;
    {
        std::lock_guard lock(m_compositionLock);
        area = m_area;
    }
    const DivisionCountChange change = ApplyDivisionCount(m_state, count, area, area);
    emit ptzControlsVisible(change.showPtzControls);
    if (change.laidOut && !m_paused.load()) {
        {
            std::lock_guard lock(m_compositionLock);
            m_composition.fill(Qt::black);
            Stale().ForgetAll();
            m_livePictures = false;
        }
        ReportChanged(ToQRect(area));
        if (m_state.Mode() == ViewMode::Search) {
            PostToThread(this, WM_DISPLAY_REDRAW_PAUSED);
            if (!m_state.searchPlaying.load())
                emit snapshotAllowed(SnapshotAllowed(m_state));
        }
    }
    PostToThread(this, WM_DISPLAY_REDRAW);
}

void CDirectXDisplay::OnDoubleClick(const WinPoint& point) {
    if (const int count = ZoomCountForDoubleClick(m_state, point))
        PostToThread(this, WM_SET_DIVISIONS, 0, count);
}

void CDirectXDisplay::OnClick(int kind, const WinPoint& point) {
    const int division = DivisionForClick(m_state, static_cast<HitKind>(kind), point);
    if (division >= 0) {
        auto payload = MakePayload<WinPoint>(point);
        const auto* where = &static_cast<PayloadOf<WinPoint>*>(payload.get())->value;
        PostToWindow(m_mainWindow, WM_DIVISION_CONTEXT_MENU, static_cast<std::uint32_t>(division),
                     reinterpret_cast<std::intptr_t>(where), std::move(payload));
    }
    // A selected division without a picture shows its frame at once; one with a picture shows it
    // with its next frame.
    PostToThread(this, WM_DISPLAY_REDRAW);
}

void CDirectXDisplay::OnClearDivision(int division) {
    // The main window unmarks the camera's tree item as it asks for the clearing: widgets are
    // the user-interface thread's.
    struct NoMarks final : ITreeMarker {
        void MarkTreeItem(TreeItemHandle, bool) override {}
    } marker;
    ClearDivision(m_state, division, marker);
    PostToThread(this, WM_DISPLAY_REDRAW);
}

void CDirectXDisplay::OnRedraw() {
    const ViewMode mode = m_state.Mode();
    if (mode == ViewMode::Idle) {
        ClearLivePictures();
        return;
    }
    if (m_paused.load() ||
        (mode != ViewMode::Live && mode != ViewMode::FullScreen && mode != ViewMode::Search))
        return;
    const EmptyDivisions empty = FindEmptyDivisions(m_state);
    if (empty.noVideo.empty())
        return;
    QRect changed;
    {
        std::lock_guard lock(m_compositionLock);
        if (m_paused.load() || m_composition.isNull())
            return;
        QPainter painter(&m_composition);
        const bool live = mode != ViewMode::Search;
        for (std::size_t i = 0; i < empty.noVideo.size(); ++i) {
            if (live)
                Stale().Forget(empty.divisions[i]);
            const QRect target = ToImage(empty.noVideo[i]);
            if (target.isEmpty())
                continue;
            if (m_noVideoScaled.size() != target.size())
                m_noVideoScaled =
                    m_noVideo.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            painter.drawImage(target.topLeft(), m_noVideoScaled);
            if (static_cast<int>(i) == empty.outlined)
                Outline(painter, target);
            changed |= ToScreen(target);
        }
    }
    if (!changed.isEmpty())
        ReportChanged(changed);
}

void CDirectXDisplay::ClearLivePictures() {
    // No recorder is connected: pictures left from the last connection would pass for live ones.
    QRect changed;
    {
        std::lock_guard lock(m_compositionLock);
        if (m_paused.load() || m_composition.isNull() || !m_livePictures)
            return;
        QPainter painter(&m_composition);
        for (const LiveDivision& division : m_state.divisions) {
            const QRect target = ToImage(division.rect.Load());
            if (target.isEmpty())
                continue;
            if (m_noVideoScaled.size() != target.size())
                m_noVideoScaled =
                    m_noVideo.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            painter.drawImage(target.topLeft(), m_noVideoScaled);
            changed |= ToScreen(target);
        }
        m_livePictures = false;
        Stale().ForgetAll();
    }
    if (!changed.isEmpty())
        ReportChanged(changed);
}

void CDirectXDisplay::OnRefresh(std::uintptr_t tag) {
    // The request's first parameter goes on with the rectangle, so whoever asked can tell when
    // everything it posted before has been handled.
    ReportChanged(ToQRect(VideoArea()), tag);
}

void CDirectXDisplay::OnRedrawPaused() {
    if (m_paused.load())
        return;
    std::lock_guard frameLock(FrameMutex());
    const bool playing = m_state.searchPlaying.load() != 0;
    for (int i = 0; i < SearchFrameStores::kCount; ++i) {
        SharedFramePacket& store = m_stores[i];
        if (store.slot == -1)
            continue;
        if (playing) {
            // Only the cameras that fall behind are replayed, after the frames already queued.
            if (m_state.searchBehind[i].load())
                PostToThread(this, WM_FRAME_READY, 0, reinterpret_cast<std::intptr_t>(&store));
        } else {
            DrawFrame(store);
        }
    }
}
