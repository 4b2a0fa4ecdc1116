#include "ClientBitmaps.h"

#include "ClientTemplates.h"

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
    return a ? Render(a->file, QSize(a->width, a->height)) : QImage();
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
