/*
 * Draws the recorder pictures and the no-video pictures of the RGB display into one off-screen
 * image, which the user-interface thread copies to the widget. A frame arrives as WM_FRAME_READY,
 * is routed to a live or search division, scaled straight into the image, overlaid with texts and
 * then reported as a changed rectangle. Search frames are also kept per camera, so that a new
 * layout can show them again without the recorder. The image covers either the live or the search
 * area at one time, and drawing for the other area makes Cover blacken it first. The frame mutex
 * is taken before the composition lock, and the widget lock is held just while a rectangle is
 * posted.
 */
#include "display/CRGBDisplayThread.h"

#include "ClientBitmaps.h"
#include "ClientTemplates.h"
#include "app/DivisionModel.h"
#include "app/MessagePosting.h"
#include "display/DisplayRules.h"

#include <QPainter>
#include <cstring>

namespace {
constexpr int kMaxWidth = 704;
constexpr int kMaxHeight = 576;
// Where the resolution stands left of a division's right edge, and how much of a label fits a
// division of the 16-division layouts.
constexpr int kLiveResolutionInset = 62;
constexpr int kSearchResolutionInset = 55;
constexpr int kLiveLabelChars16 = 28;
constexpr int kSearchLabelChars16 = 20;
// The client area starts below the main window's menu bar.
constexpr int kMenuBarHeight = 20;

QRect ToQRect(const WinRect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}

bool IsLiveView(ViewMode m) {
    return m == ViewMode::Live || m == ViewMode::FullScreen;
}

// 480- and 576-line pictures carry two fields stacked; the upper one alone is shown.
int ShownLines(int height) {
    // A 576-line picture is thus scaled from 288 lines and a 480-line one from 240, while a
    // 240-line picture is used whole.
    return (height == 480 || height == 576) ? height / 2 : height;
}

// Draws a white frame two pixels thick inside the rectangle. QRect::bottom() is the last row
// itself, so for top 0 and height 240 it is 239 and the lower strip covers rows 238 and 239;
// right() works the same way.
void Outline(QPainter& painter, const QRect& r) {
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 2), Qt::white);
    painter.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), Qt::white);
    painter.fillRect(QRect(r.left(), r.top(), 2, r.height()), Qt::white);
    painter.fillRect(QRect(r.right() - 1, r.top(), 2, r.height()), Qt::white);
}
} // namespace

CRGBDisplayThread::CRGBDisplayThread(SharedState& state, QObject* mainWindow)
    : CVideoDisplay(QStringLiteral("CRGBDisplayThread"), state), m_state(state), m_mainWindow(mainWindow) {
    // Converted once to the format of the off-screen image. If the bitmap did not load, the
    // picture stays null and DrawNoVideo fills with black instead.
    m_noVideo = ClientBitmaps::LoadImage(IDB_NO_VIDEO).convertToFormat(QImage::Format_RGB32);
    InstallMessageMap();
}

CRGBDisplayThread::~CRGBDisplayThread() {
    // Stopped here, while the image, the scaler and the frame stores still exist, because the
    // message handlers capture this object and use them.
    Stop();
}

bool CRGBDisplayThread::Start() {
    // Below the connection threads, as the recorder-era idle priority meant; Linux's idle class
    // would starve the display whenever anything else runs, so the lowest ordinary one serves.
    start(QThread::LowestPriority);
    return isRunning();
}

void CRGBDisplayThread::InstallMessageMap() {
    MessageMap& map = Messages();
    map.On(WM_FRAME_READY, [this](AppMessage& m) { OnFrameReady(m); });
    map.On(WM_SET_DIVISIONS, [this](AppMessage& m) { OnSetDivisions(static_cast<int>(m.LParam())); });
    map.On(WM_DIVISION_DBLCLICK, [this](AppMessage& m) {
        // A click message that carries no point is ignored.
        if (const WinPoint* p = m.LParamAs<const WinPoint>())
            OnDoubleClick(*p);
    });
    map.On(WM_DIVISION_CLICK, [this](AppMessage& m) {
        if (const WinPoint* p = m.LParamAs<const WinPoint>())
            OnClick(static_cast<int>(m.WParam()), *p);
    });
    // A refresh request is answered for the whole area, and its WParam goes back to the widget as
    // the tag of the report.
    map.On(WM_DISPLAY_REFRESH, [this](AppMessage& m) { PaintEmpty(true, m.WParam()); });
    map.On(WM_DISPLAY_REDRAW_PAUSED, [this](AppMessage&) { OnRedrawPaused(); });
    // The main window asks both displays alike for these two.
    map.On(WM_DISPLAY_REDRAW, [this](AppMessage&) { PaintEmpty(false); });
    map.On(WM_DIVISION_CLEAR, [this](AppMessage& m) { OnClearDivision(static_cast<int>(m.WParam())); });
}

// --- The user-interface thread's calls ----------------------------------------------------------

void CRGBDisplayThread::SetLiveArea(const WinRect& area, bool fullScreen) {
    std::lock_guard frameLock(FrameMutex());
    std::lock_guard lock(m_compositionLock);
    m_liveArea = area;
    // The top row is left out before the layout, so an area with top 0 and bottom 481 gives the
    // divisions rows 1 to 480.
    m_liveArea.top += 1;
    m_fullScreen = fullScreen;
    LayoutDivisions(m_state, m_state.liveDivisionCount.load(), m_liveArea);
    // In Search the image belongs to the search area and must not be blackened for a live layout;
    // the next live drawing covers the live area itself.
    if (m_state.Mode() != ViewMode::Search)
        Cover(m_liveArea);
}

void CRGBDisplayThread::SetSearchArea(const WinRect& area) {
    std::lock_guard frameLock(FrameMutex());
    std::lock_guard lock(m_compositionLock);
    m_searchArea = area;
    // Search coordinates are relative to the main window, so ScreenOffset has to add the window's
    // origin again.
    m_fullScreen = false;
    // Search division i shows camera i. The frame routing and the snapshot rule the two displays
    // share read that from the search channels, which the YUV display sets when Search begins;
    // without it every search frame here found no division.
    for (int i = 0; i < kDivisionCount; ++i)
        m_state.searchChannels[i].division = i;
    LayoutSearchDivisions(m_state, m_state.searchDivisionCount.load(), m_searchArea);
    if (m_state.Mode() == ViewMode::Search)
        Cover(m_searchArea);
}

WinRect CRGBDisplayThread::LiveArea() const {
    std::lock_guard lock(m_compositionLock);
    return m_liveArea;
}

WinRect CRGBDisplayThread::SearchArea() const {
    std::lock_guard lock(m_compositionLock);
    return m_searchArea;
}

void CRGBDisplayThread::PaintDivisionEmpty(const WinRect& rect) {
    QRect changed;
    {
        std::lock_guard frameLock(FrameMutex());
        std::lock_guard lock(m_compositionLock);
        // Before a first picture there is no image to paint on, so one is made for the live area.
        if (m_image.isNull())
            Cover(m_liveArea);
        QPainter painter(&m_image);
        const QRect target = ToImage(rect);
        if (!target.isEmpty())
            DrawNoVideo(painter, target);
        // A division is known here by its rectangle alone. Its age record is dropped, since a
        // no-video picture must not be marked as a stale one.
        for (int d = 0; d < kDivisionCount; ++d)
            if (m_state.divisions[d].rect.Load() == rect)
                Stale().Forget(d);
        const int selected = m_state.lastHitDivision.load();
        // The last clicked division gets its outline if nothing is assigned to it, and the
        // selection is then used up by setting it to -1.
        if (selected >= 0 && selected < kDivisionCount && !m_state.divisions[selected].assigned.load()) {
            const QRect outlined = ToImage(m_state.divisions[selected].rect.Load());
            if (!outlined.isEmpty())
                Outline(painter, outlined);
            m_state.lastHitDivision = -1;
        }
        changed = ToScreen(m_image.rect());
    }
    // Posted after both locks are released; the rectangle was computed under them because ToScreen
    // reads the image area and the full-screen flag.
    ReportChanged(changed);
}

// Copies the part of the image inside the clip and returns the rectangle painted, which is empty
// when there is no image or no overlap.
QRect CRGBDisplayThread::PaintVideo(QPainter& painter, const QPoint& screenOrigin, const QRect& clip) const {
    std::lock_guard lock(m_compositionLock);
    if (m_image.isNull())
        return {};
    const QRect image = ToScreen(m_image.rect()).translated(screenOrigin);
    const QRect target = image.intersected(clip);
    if (target.isEmpty())
        return {};
    // Source and target have the same size, so nothing is scaled. With the image at (100, 50) and
    // a target starting at (130, 60), the source starts at (30, 10).
    painter.drawImage(target.topLeft(), m_image, target.translated(-image.topLeft()));
    return target;
}

void CRGBDisplayThread::SetVideoWidget(QObject* widget) {
    std::lock_guard lock(m_widgetLock);
    m_videoWidget = widget;
}

QImage CRGBDisplayThread::Composition() const {
    std::lock_guard lock(m_compositionLock);
    // A deep copy, so the caller can use it after the lock is released while this display goes on
    // writing its own pixels.
    return m_image.copy();
}

void CRGBDisplayThread::ClearSearchStores() {
    std::lock_guard lock(FrameMutex());
    m_stores.Clear();
}

bool CRGBDisplayThread::CopySearchStore(int camera, SharedFramePacket& to) {
    if (camera < 0 || camera >= SearchFrameStores::kCount)
        return false;
    std::lock_guard lock(FrameMutex());
    // Slot -1 marks a store without a frame; the caller's packet is then left untouched.
    if (m_stores[camera].slot == -1)
        return false;
    std::memcpy(&to, &m_stores[camera], sizeof to);
    return true;
}

// --- The display thread ---------------------------------------------------------------------------

void CRGBDisplayThread::Cover(const WinRect& area) {
    m_imageArea = area;
    // An area with a negative size counts as zero, which yields a null image; the drawing code
    // tests for that before it paints.
    const QSize size(std::max(area.Width(), 0), std::max(area.Height(), 0));
    if (m_image.size() != size)
        m_image = QImage(size, QImage::Format_RGB32);
    m_image.fill(Qt::black);
    // The pictures are gone from the image, so their ages must go too, or marks would be drawn on
    // black divisions.
    Stale().ForgetAll();
    m_livePictures = false;
}

QPoint CRGBDisplayThread::ScreenOffset() const {
    if (m_fullScreen)
        return {};
    // For a window at (100, 50) the client point (0, 0) is the screen point (100, 70). In full
    // screen the coordinates are already the screen's.
    return {m_state.windowOrigin.left, m_state.windowOrigin.top + kMenuBarHeight};
}

QRect CRGBDisplayThread::ToImage(const WinRect& r) const {
    // With an image area starting at (150, 21), a division at (200, 121) lands at (50, 100).
    // Cutting to the image keeps the direct pixel writes of DrawFrame inside its buffer; a
    // rectangle fully outside becomes empty and callers skip it.
    return ToQRect(r).translated(-m_imageArea.left, -m_imageArea.top).intersected(m_image.rect());
}

QRect CRGBDisplayThread::ToScreen(const QRect& image) const {
    return image.translated(QPoint(m_imageArea.left, m_imageArea.top) + ScreenOffset());
}

void CRGBDisplayThread::ReportChanged(const QRect& screen, std::uintptr_t tag) {
    // The right and bottom edges are computed from the size because QRect::right() is one less
    // than left plus width. A QRect at (10, 20) sized 100 by 50 becomes 10, 20, 110, 70.
    auto payload = MakePayload<WinRect>(
        WinRect{screen.left(), screen.top(), screen.left() + screen.width(), screen.top() + screen.height()});
    // The address is taken in a statement of its own, before the payload is moved into the call,
    // as the order in which arguments are evaluated is not fixed. It points into the heap block
    // that travels with the message.
    const auto* rect = &static_cast<PayloadOf<WinRect>*>(payload.get())->value;
    std::lock_guard lock(m_widgetLock);
    PostToWindow(m_videoWidget, WM_DISPLAY_REFRESH, tag, reinterpret_cast<std::intptr_t>(rect),
                 std::move(payload));
}

OsdSwitches CRGBDisplayThread::Switches() const {
    return {m_state.osdName.load() != 0, m_state.osdDate.load() != 0, m_state.osdResolution.load() != 0,
            m_state.osdServerName.load() != 0};
}

void CRGBDisplayThread::DrawNoVideo(QPainter& painter, const QRect& target) {
    if (m_noVideo.isNull()) {
        painter.fillRect(target, Qt::black);
        return;
    }
    // The scaled picture is kept until another size is asked for, so equal divisions share one
    // smooth scaling. Callers hold the composition lock, which also protects this cached picture.
    if (m_noVideoScaled.size() != target.size())
        m_noVideoScaled = m_noVideo.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter.drawImage(target.topLeft(), m_noVideoScaled);
}

void CRGBDisplayThread::OnFrameReady(AppMessage& m) {
    auto* packet = m.LParamAs<SharedFramePacket>();
    // The message carries a bare address, so it is accepted just when it is the shared frame
    // packet or one of this display's own search stores.
    if (!packet || (packet != &FramePacket() && m_stores.IndexOf(packet) < 0))
        return;
    // Held through the whole drawing, so that no connection thread writes the packet while its
    // pixels are being scaled.
    std::lock_guard frameLock(FrameMutex());
    if (packet->slot == -1)
        return;
    DrawFrame(*packet);
    // In Search the divisions of the cameras not played show their empty picture again.
    if (m_state.Mode() == ViewMode::Search)
        PaintEmpty(false);
}

void CRGBDisplayThread::DrawFrame(SharedFramePacket& packet) {
    const int recorderSlot = packet.slot;
    const int camera = packet.header.camera;
    const int width = packet.header.width;
    const int height = packet.header.height;
    if (recorderSlot < 0 || recorderSlot >= kMaxRecorders || camera >= kDivisionCount ||
        !m_state.cameraInfo.Has(recorderSlot))
        return;
    // Sizes come from the network: nothing beyond the largest picture is ever read.
    if (width < 1 || height < 1 || width > kMaxWidth || height > kMaxHeight)
        return;
    const ViewMode mode = m_state.Mode();
    if (mode == ViewMode::Search && m_state.playbackState.load() != PlaybackState::Stopped &&
        m_state.searchPlaying.load()) {
        // The frame is kept before routing, so a camera without a division at the moment still has
        // a picture for OnRedrawPaused. A replayed frame already is the store and must not be
        // copied onto itself.
        if (&packet != &m_stores[camera])
            std::memcpy(&m_stores[camera], &packet, sizeof packet);
        NoteSearchFrame(m_state, camera);
    }
    m_resolution = OsdText::Resolution(width, height);
    m_dateTime = OsdText::DateTime(packet.header.time);

    const FrameRoute route = RouteFrame(m_state, recorderSlot, camera);
    if (!route.draw)
        return;

    OsdBlock osd;
    const ChannelLabels::Texts texts = route.search ? m_state.channelLabels.Search(route.channel)
                                                    : m_state.channelLabels.Live(route.channel);
    osd.label = texts.label;
    osd.title = texts.title;
    osd.resolution = m_resolution;
    osd.dateTime = m_dateTime;
    osd.covert = route.covert;
    osd.slot = route.channel;
    if (route.search) {
        osd.resolutionInset = kSearchResolutionInset;
        if (m_state.searchDivisionCount.load() == 16)
            osd.labelChars = kSearchLabelChars16;
    } else {
        osd.resolutionInset = kLiveResolutionInset;
        if (m_state.liveDivisionCount.load() == 16)
            osd.labelChars = kLiveLabelChars16;
    }
    const OsdSwitches switches = Switches();

    QRect changed;
    {
        std::lock_guard lock(m_compositionLock);
        const WinRect area = route.search ? m_searchArea : m_liveArea;
        // The first frame after a change between live and search finds the image on the other
        // area; covering the new one also removes the old pictures.
        if (m_image.isNull() || m_imageArea != area)
            Cover(area);
        const QRect target = ToImage(route.rect);
        if (target.isEmpty())
            return;
        // Address of the target's first pixel, at four bytes per pixel. In a 704 pixel wide image
        // a row takes 2816 bytes, so a target at (352, 240) starts at 240 * 2816 + 352 * 4 =
        // 677248.
        std::uint8_t* dst = m_image.bits() + std::size_t(target.top()) * m_image.bytesPerLine() +
                            std::size_t(target.left()) * 4;
        if (!m_scaler.Scale(packet.picture, width, height, ShownLines(height), dst,
                            static_cast<int>(m_image.bytesPerLine()), target.width(), target.height()))
            return;
        osd.division = target;
        // This painter must end before the texts are drawn, since Qt allows one active painter per
        // image. The outline goes on again with each frame because scaling has just overwritten
        // it.
        if (route.outline && !route.search) {
            QPainter painter(&m_image);
            Outline(painter, target);
        }
        m_osd.Draw(m_image, osd, switches);
        // Just live pictures are given an age and count as leftovers to be removed in Idle; search
        // pictures may stand still.
        if (!route.search) {
            Stale().Drawn(route.division, route.channel, NowMs());
            m_livePictures = true;
        }
        changed = ToScreen(target);
    }
    ++m_framesDrawn;
    if (!route.search)
        WatchStale();
    ReportChanged(changed);
}

// Draws the stale marks that are due, reports the rectangle they changed and returns the next due
// time for the caller's timing. One clock reading serves both steps, so they judge the divisions
// at the same instant.
std::int64_t CRGBDisplayThread::MarkStale() {
    QRect changed;
    std::int64_t next = -1;
    {
        std::lock_guard lock(m_compositionLock);
        const std::int64_t now = NowMs();
        // Marks go only on the live area's pictures.
        if (!m_image.isNull() && m_imageArea == m_liveArea)
            changed = DrawDueMarks(m_image, now);
        next = Stale().NextDueMs(now);
    }
    if (!changed.isEmpty())
        ReportChanged(changed);
    return next;
}

// Takes the composition lock itself, so callers must not hold it; the frame mutex may be held, as
// OnFrameReady does. In Idle it makes no new image and just clears live pictures left in the
// present one.
void CRGBDisplayThread::PaintEmpty(bool wholeArea, std::uintptr_t tag) {
    const ViewMode mode = m_state.Mode();
    const bool shown = IsLiveView(mode) || mode == ViewMode::Search;
    const EmptyDivisions empty = shown ? FindEmptyDivisions(m_state) : EmptyDivisions{};
    QRect changed;
    {
        std::lock_guard lock(m_compositionLock);
        if (shown) {
            const WinRect area = mode == ViewMode::Search ? m_searchArea : m_liveArea;
            // A full-screen image narrower than the live area is made anew for it.
            if (m_image.isNull() || m_imageArea != area)
                Cover(area);
        }
        if (m_image.isNull())
            return;
        if (mode == ViewMode::Idle && m_livePictures && m_imageArea == m_liveArea) {
            // No recorder is connected: pictures left from the last connection would pass for
            // live ones.
            QPainter painter(&m_image);
            for (const LiveDivision& division : m_state.divisions) {
                const QRect target = ToImage(division.rect.Load());
                if (!target.isEmpty()) {
                    DrawNoVideo(painter, target);
                    changed |= ToScreen(target);
                }
            }
            // Cleared so that later calls in Idle do not paint the same divisions again, until
            // another live picture has been drawn.
            m_livePictures = false;
            Stale().ForgetAll();
        }
        if (!empty.noVideo.empty()) {
            QPainter painter(&m_image);
            for (std::size_t i = 0; i < empty.noVideo.size(); ++i) {
                // The age records belong to live divisions, so an empty search division with the
                // same number must not remove one.
                if (mode != ViewMode::Search)
                    Stale().Forget(empty.divisions[i]);
                const QRect target = ToImage(empty.noVideo[i]);
                if (target.isEmpty())
                    continue;
                DrawNoVideo(painter, target);
                if (static_cast<int>(i) == empty.outlined && mode != ViewMode::Search)
                    Outline(painter, target);
                changed |= ToScreen(target);
            }
        }
        if (wholeArea)
            changed = ToScreen(m_image.rect());
    }
    // A whole-area request is reported even if its rectangle is empty, so the widget gets its tag
    // back.
    if (!changed.isEmpty() || wholeArea)
        ReportChanged(changed, tag);
}

void CRGBDisplayThread::OnSetDivisions(int count) {
    const ViewMode mode = m_state.Mode();
    WinRect live, search;
    {
        // The areas are copied so that the lock is free again before the new count is applied and
        // signals are emitted.
        std::lock_guard lock(m_compositionLock);
        live = m_liveArea;
        search = m_searchArea;
    }
    const DivisionCountChange change = ApplyDivisionCount(m_state, count, live, search);
    if (IsLiveView(mode))
        emit ptzControlsVisible(change.showPtzControls);
    if (change.laidOut) {
        QRect whole;
        {
            std::lock_guard lock(m_compositionLock);
            if (!m_image.isNull()) {
                // After a new layout the old pictures no longer match the division rectangles, so
                // the image is blackened and the divisions are filled again by the messages posted
                // below.
                m_image.fill(Qt::black);
                Stale().ForgetAll();
                m_livePictures = false;
                whole = ToScreen(m_image.rect());
            }
        }
        if (!whole.isEmpty())
            ReportChanged(whole);
        if (mode == ViewMode::Search) {
            // Puts the kept search frames into the new layout; while paused no new ones would
            // arrive to fill it.
            PostToThread(this, WM_DISPLAY_REDRAW_PAUSED);
            if (!m_state.searchPlaying.load())
                emit snapshotAllowed(SnapshotAllowed(m_state));
        }
    }
    PostToThread(this, WM_DISPLAY_REDRAW);
}

void CRGBDisplayThread::OnDoubleClick(const WinPoint& point) {
    // A count of 0 means the double click changes nothing. Otherwise the zoom takes the same path
    // as a division count set by the main window.
    if (const int count = ZoomCountForDoubleClick(m_state, point))
        PostToThread(this, WM_SET_DIVISIONS, 0, count);
}

void CRGBDisplayThread::OnClick(int kind, const WinPoint& point) {
    const int division = DivisionForClick(m_state, static_cast<HitKind>(kind), point);
    if (division >= 0) {
        // The point travels in a heap block because the message outlives this call; the division
        // number goes in WParam.
        auto payload = MakePayload<WinPoint>(point);
        const auto* where = &static_cast<PayloadOf<WinPoint>*>(payload.get())->value;
        PostToWindow(m_mainWindow, WM_DIVISION_CONTEXT_MENU, static_cast<std::uint32_t>(division),
                     reinterpret_cast<std::intptr_t>(where), std::move(payload));
    }
    // Redrawn even when no menu is due, as the click may have changed which empty division is
    // outlined.
    PostToThread(this, WM_DISPLAY_REDRAW);
}

void CRGBDisplayThread::OnClearDivision(int division) {
    // ClearDivision reports tree items to a marker; this one ignores them, so clearing from the
    // display thread leaves the tree marks alone.
    struct NoMarks final : ITreeMarker {
        void MarkTreeItem(TreeItemHandle, bool) override {}
    } marker;
    ClearDivision(m_state, division, marker);
    PaintEmpty(false);
}

void CRGBDisplayThread::OnRedrawPaused() {
    std::lock_guard frameLock(FrameMutex());
    const bool playing = m_state.searchPlaying.load() != 0;
    for (int i = 0; i < SearchFrameStores::kCount; ++i) {
        SharedFramePacket& store = m_stores[i];
        if (store.slot == -1)
            continue;
        // During playback just the cameras flagged as behind are shown again; when paused, each
        // enabled search division gets its kept frame.
        const bool replay =
            playing ? m_state.searchBehind[i].load() != 0 : m_state.searchDivisions[i].enabled.load() != 0;
        // Posted, not drawn directly: OnFrameReady locks the frame mutex, which is held here and
        // is not recursive. The message points at the store itself, so the frame drawn is the one
        // kept there when the message is handled.
        if (replay)
            PostToThread(this, WM_FRAME_READY, 0, reinterpret_cast<std::intptr_t>(&store));
    }
}
