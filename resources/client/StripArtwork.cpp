#include "StripArtwork.h"

#include "ClientArtwork.h"

#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

namespace {

// Dark buttons sit on the main window's toolbar, light ones on the grey dialogs.
enum class Face { Dark, Light };

struct Strip {
    int id;
    const char* glyph;
    int frameWidth, frameHeight;
    Face face;
    const char* accent; // the accent colour of the glyph, before the state changes it
};

constexpr Strip kStrips[] = {
    {IDB_STRIP_EXIT, "exit", 38, 38, Face::Dark, "#ff7a6b"},
    {IDB_STRIP_LIVE_MODE, "live", 38, 38, Face::Dark, "#ff5a4d"},
    {IDB_STRIP_SEARCH_MODE, "search", 38, 38, Face::Dark, "#8fd0ff"},
    {IDB_STRIP_SETUP, "setup", 38, 38, Face::Dark, "#ffffff"},
    {IDB_STRIP_LIVE_SAVING, "live_backup", 38, 38, Face::Dark, "#ff5a4d"},
    {IDB_STRIP_DIVISION1, "division1", 28, 38, Face::Dark, "#ffffff"},
    {IDB_STRIP_DIVISION4, "division4", 38, 38, Face::Dark, "#ffffff"},
    {IDB_STRIP_DIVISION9, "division9", 38, 38, Face::Dark, "#ffffff"},
    {IDB_STRIP_DIVISION16, "division16", 38, 38, Face::Dark, "#ffffff"},
    {IDB_STRIP_FULLSCREEN, "fullscreen", 38, 38, Face::Dark, "#8fd0ff"},
    {IDB_STRIP_PLAY_LEFT, "play_reverse", 31, 31, Face::Dark, "#ffffff"},
    {IDB_STRIP_PLAY_LEFT2, "play_begin", 31, 31, Face::Dark, "#ffffff"},
    {IDB_STRIP_PLAY_RIGHT, "play_forward", 31, 31, Face::Dark, "#ffffff"},
    {IDB_STRIP_PLAY_RIGHT2, "play_end", 31, 31, Face::Dark, "#ffffff"},
    {IDB_STRIP_PLAY_STOP, "play_stop", 31, 31, Face::Dark, "#ffffff"},
    {IDB_STRIP_BACKUP, "backup", 32, 32, Face::Dark, "#8fd0ff"},
    {IDB_STRIP_PRINT_SCREEN, "snapshot", 32, 32, Face::Dark, "#8fd0ff"},
    {IDB_STRIP_LOG_VIEWER, "log_viewer", 32, 32, Face::Dark, "#8fd0ff"},
    {IDB_STRIP_REFRESH, "refresh", 32, 32, Face::Dark, "#8fd0ff"},
    {IDB_STRIP_MONTH_NEXT, "month_next", 20, 18, Face::Light, "#000000"},
    {IDB_STRIP_MONTH_PREVIOUS, "month_previous", 20, 18, Face::Light, "#000000"},
    {IDB_STRIP_PTZ_UP, "ptz_up", 27, 24, Face::Light, "#000000"},
    {IDB_STRIP_PTZ_DOWN, "ptz_down", 27, 24, Face::Light, "#000000"},
    {IDB_STRIP_PTZ_LEFT, "ptz_left", 27, 24, Face::Light, "#000000"},
    {IDB_STRIP_PTZ_RIGHT, "ptz_right", 27, 24, Face::Light, "#000000"},
    {IDB_STRIP_PTZ_STOP, "ptz_stop", 27, 24, Face::Light, "#c03020"},
    {IDB_STRIP_ZOOM_OUT, "zoom_out", 27, 24, Face::Light, "#000000"},
    {IDB_STRIP_ZOOM_IN, "zoom_in", 27, 24, Face::Light, "#000000"},
    {IDB_STRIP_FOCUS_OUT, "focus_out", 27, 24, Face::Light, "#000000"},
    {IDB_STRIP_FOCUS_IN, "focus_in", 27, 24, Face::Light, "#000000"},
};

// The states in strip order.
enum State { Pressed = 0, Disabled = 1, Normal = 2, Hover = 3 };

struct Look {
    QColor faceTop, faceBottom, border, highlight, glyph;
    bool sunken;
};

Look LookFor(Face face, State state) {
    if (face == Face::Dark) {
        switch (state) {
        case Pressed:
            return {QColor(0x23, 0x27, 0x2b), QColor(0x33, 0x38, 0x3e), QColor(0x15, 0x18, 0x1b),
                    QColor(0x5f, 0xb4, 0xf5), QColor(0x7c, 0xc8, 0xff), true};
        case Disabled:
            return {QColor(0x4e, 0x54, 0x5a), QColor(0x48, 0x4e, 0x54), QColor(0x3a, 0x3f, 0x44),
                    QColor(0x5a, 0x60, 0x66), QColor(0x77, 0x7e, 0x85), false};
        case Normal:
            return {QColor(0x62, 0x69, 0x71), QColor(0x45, 0x4b, 0x52), QColor(0x26, 0x2a, 0x2f),
                    QColor(0x84, 0x8c, 0x94), QColor(0xe4, 0xe8, 0xec), false};
        case Hover:
            return {QColor(0x7a, 0x83, 0x8c), QColor(0x58, 0x60, 0x69), QColor(0x8f, 0xc6, 0xf0),
                    QColor(0xa4, 0xad, 0xb6), QColor(0xff, 0xff, 0xff), false};
        }
    }
    switch (state) {
    case Pressed:
        return {QColor(0xa8, 0xa8, 0xa8), QColor(0xb8, 0xb8, 0xb8), QColor(0x40, 0x40, 0x40),
                QColor(0x80, 0x80, 0x80), QColor(0x00, 0x00, 0x00), true};
    case Disabled:
        return {QColor(0xc0, 0xc0, 0xc0), QColor(0xc0, 0xc0, 0xc0), QColor(0x90, 0x90, 0x90),
                QColor(0xe0, 0xe0, 0xe0), QColor(0x90, 0x90, 0x90), false};
    case Normal:
        return {QColor(0xd4, 0xd4, 0xd4), QColor(0xbc, 0xbc, 0xbc), QColor(0x60, 0x60, 0x60),
                QColor(0xff, 0xff, 0xff), QColor(0x20, 0x20, 0x20), false};
    case Hover:
        return {QColor(0xe6, 0xec, 0xf2), QColor(0xc8, 0xd2, 0xdc), QColor(0x3c, 0x7c, 0xc0),
                QColor(0xff, 0xff, 0xff), QColor(0x00, 0x3c, 0x80), false};
    }
    return {};
}

QByteArray GlyphSource(const char* name) {
    QFile file(QStringLiteral(":/artwork/glyphs/%1.svg").arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void DrawFace(QPainter& p, const QRectF& frame, const Look& look) {
    const QRectF body = frame.adjusted(1.0, 1.0, -1.0, -1.0);
    const qreal radius = 4.0;
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0, look.faceTop);
    fill.setColorAt(1, look.faceBottom);
    QPainterPath path;
    path.addRoundedRect(body, radius, radius);
    p.fillPath(path, fill);
    if (look.sunken) {
        // A shadow along the top edge pushes the face in.
        QLinearGradient shade(body.topLeft(), body.topLeft() + QPointF(0, 5));
        shade.setColorAt(0, QColor(0, 0, 0, 110));
        shade.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillPath(path, shade);
    } else {
        // A one-pixel light line along the top edge lifts it.
        p.setPen(QPen(look.highlight, 1.0));
        p.drawLine(QPointF(body.left() + radius, body.top() + 0.5),
                   QPointF(body.right() - radius, body.top() + 0.5));
    }
    p.setPen(QPen(look.border, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), radius + 0.5, radius + 0.5);
}

QColor AccentFor(const Strip& strip, State state, const Look& look) {
    if (state == Disabled)
        return look.glyph;
    const QColor accent(QLatin1String(strip.accent));
    // White accents are the glyph's own colour in a brighter or pressed tone.
    if (accent == Qt::white || accent == Qt::black)
        return look.glyph;
    return accent;
}

void DrawGlyph(QPainter& p, const QRectF& frame, const Strip& strip, State state, const Look& look) {
    QByteArray svg = GlyphSource(strip.glyph);
    if (svg.isEmpty())
        return;
    svg.replace("#010101", look.glyph.name().toLatin1());
    svg.replace("#020202", AccentFor(strip, state, look).name().toLatin1());
    svg.replace("#030303", look.faceBottom.name().toLatin1());
    QSvgRenderer renderer(svg);
    const qreal side = std::round(std::min(frame.width(), frame.height()) * 0.64);
    QRectF box(0, 0, side, side);
    box.moveCenter(frame.center());
    if (look.sunken)
        box.translate(0.5, 1.0);
    renderer.render(&p, box);
}

} // namespace

QImage StripArtwork::Render(int id) {
    const Strip* strip = nullptr;
    for (const Strip& s : kStrips)
        if (s.id == id)
            strip = &s;
    if (!strip)
        return {};
    QImage image(strip->frameWidth * 4, strip->frameHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (State state : {Pressed, Disabled, Normal, Hover}) {
        const QRectF frame(state * strip->frameWidth, 0, strip->frameWidth, strip->frameHeight);
        const Look look = LookFor(strip->face, state);
        p.save();
        p.setClipRect(frame);
        DrawFace(p, frame, look);
        DrawGlyph(p, frame, *strip, state, look);
        p.restore();
    }
    return image;
}
