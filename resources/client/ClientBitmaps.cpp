#include "ClientBitmaps.h"

#include "ClientArtwork.h"
#include "ClientTemplates.h"
#include "StripArtwork.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

// The artwork is compiled into a static library, whose resources must be registered by hand.
static void EnsureArtworkRegistered() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(artwork);
        return true;
    }();
    (void)registered;
}

namespace {
struct Artwork {
    int id;
    const char* file;
    int width, height;
};

constexpr Artwork kArtwork[] = {
    {IDB_NO_VIDEO, ":/artwork/no_video.svg", 352, 240},
    {IDB_LEFT_PANEL, ":/artwork/left_panel.svg", 176, 644},
    {IDB_LIVE_VIDEO_AREA, ":/artwork/live_video_area.svg", 848, 644},
    {IDB_VIDEO_BACKGROUND, ":/artwork/video_background.svg", 848, 644},
    {IDB_TOOLBAR_STRIP, ":/artwork/toolbar_strip.svg", 1024, 58},
    {IDI_APPLICATION_ICON, ":/artwork/app_icon.svg", 32, 32},
    {IDI_MAIN_ICON, ":/artwork/app_icon.svg", 32, 32},
    {IDB_SPLASH, ":/artwork/splash.svg", 557, 337},
    {IDB_ABOUT, ":/artwork/about.svg", 531, 146},
    {IDB_CONNECTION_TOOLBAR, ":/artwork/connection_toolbar.svg", 96, 16},
    {IDB_CAMERA_BUTTON_PRESSED, ":/artwork/camera_button_pressed.svg", 77, 19},
    {IDB_CAMERA_BUTTON_RELEASED, ":/artwork/camera_button_released.svg", 77, 19},
    {IDI_TREE_ROOT, ":/artwork/tree/root.svg", 16, 16},
    {IDI_TREE_RECORDER, ":/artwork/tree/recorder.svg", 16, 16},
    {IDI_TREE_RECORDER_CONNECTED, ":/artwork/tree/recorder_connected.svg", 16, 16},
    {IDI_TREE_CAMERA_SHOWN, ":/artwork/tree/camera_shown.svg", 16, 16},
    {IDI_TREE_CAMERA, ":/artwork/tree/camera.svg", 16, 16},
    {IDI_TREE_CAMERA_COVERT, ":/artwork/tree/camera_covert.svg", 16, 16},
    {IDI_TREE_RECORDER_CONNECTING, ":/artwork/tree/recorder_connecting.svg", 16, 16},
    {IDI_TREE_RECORDER_ACTIVE, ":/artwork/tree/recorder_active.svg", 16, 16},
    {IDCUR_HAND, ":/artwork/hand_cursor.svg", 32, 32},
};

// Where the pointer's hot spot lies in a cursor's picture.
struct CursorHotSpot {
    int id;
    int x, y;
};
constexpr CursorHotSpot kHotSpots[] = {
    {IDCUR_HAND, 10, 2},
};

const Artwork* Find(int id) {
    for (const Artwork& a : kArtwork)
        if (a.id == id)
            return &a;
    return nullptr;
}

QImage Render(const char* file, QSize size) {
    EnsureArtworkRegistered();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer svg(QString::fromLatin1(file));
    QPainter painter(&image);
    svg.render(&painter);
    return image;
}
} // namespace

QImage ClientBitmaps::LoadImage(int id) {
    const Artwork* a = Find(id);
    if (a)
        return Render(a->file, QSize(a->width, a->height));
    EnsureArtworkRegistered();
    return StripArtwork::Render(id);
}

QPixmap ClientBitmaps::Load(int id) {
    return QPixmap::fromImage(LoadImage(id));
}

QIcon ClientBitmaps::LoadIcon(int id) {
    const Artwork* a = Find(id);
    if (!a)
        return QIcon();
    QIcon icon;
    for (int side : {16, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(Render(a->file, QSize(side, side))));
    return icon;
}

QCursor ClientBitmaps::LoadCursor(int id) {
    for (const CursorHotSpot& h : kHotSpots) {
        if (h.id == id) {
            // Every button asks for the same few cursors; draw each once.
            static QHash<int, QCursor> cache;
            auto it = cache.find(id);
            if (it == cache.end())
                it = cache.insert(id, QCursor(Load(id), h.x, h.y));
            return *it;
        }
    }
    return QCursor(Qt::ArrowCursor);
}
