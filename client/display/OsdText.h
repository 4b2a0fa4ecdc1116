#pragma once

#include "qvdvrsdk.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

// The on-screen texts of one drawn frame: what each says and where it stands in its division.
struct OsdBlock {
    QString label;      // "Server:<recorder>", at most 38 characters
    QString resolution; // "%dx%d", at most 9
    QString dateTime;   // "%02d-%02d-%04d %02d:%02d:%02d", at most 19
    QString title;      // the camera title, at most 14
    QRect division;     // where the frame is drawn, in the drawing's coordinates
    bool covert = false;
    int slot = -1;
    // How far left of the division's right edge the resolution stands, and how much of the label
    // is drawn (the RGB display's layouts shorten both).
    int resolutionInset = 60;
    int labelChars = 38;
};

// Which texts the local settings switch on.
struct OsdSwitches {
    bool name = true;
    bool date = true;
    bool resolution = true;
    bool serverName = true;
};

namespace OsdText {
QString Resolution(int width, int height);
QString DateTime(const _sDVR_DTIME& time);

// One text to draw: its top-left corner, as the text's cell is placed.
struct Placed {
    QString text;
    QPoint topLeft;
};

// At most one of each: title, resolution, label, date-time, "COVERT". Held in place, so laying
// out a frame's texts allocates nothing.
class Placements {
public:
    static constexpr std::size_t kMax = 5;
    void push_back(Placed p) { m_items[m_count++] = std::move(p); }
    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    const Placed& operator[](std::size_t i) const { return m_items[i]; }
    const Placed* begin() const { return m_items.data(); }
    const Placed* end() const { return m_items.data() + m_count; }

private:
    std::array<Placed, kMax> m_items;
    std::size_t m_count = 0;
};

// The texts of a block that the switches let through, at their places in the division: title at
// its top-left, resolution 60 pixels left of its right edge, label 20 and date-time 40 pixels
// above its bottom, "COVERT" 30 pixels left of its centre.
Placements Layout(const OsdBlock& block, const OsdSwitches& switches);

// Bold "Arial" (Liberation Sans) in a character cell 16 pixels high.
QFont Font();
} // namespace OsdText

// Draws the on-screen texts of frames in white over a one-pixel dark shadow up and to the left,
// clipped to the division. Each distinct text is rendered once into a small image and blended
// from there: titles, labels and resolutions hardly change and the date-time changes once a
// second, while rendering text for every frame costs as much as scaling the frame. The least
// recently used texts give way beyond kCacheSize. One owner thread.
class OsdPainter {
public:
    static constexpr int kCacheSize = 128;

    OsdPainter();
    // Blends the texts straight into an image of 32-bit opaque pixels (Format_RGB32): a painter
    // begun for every frame costs more than the blending itself.
    void Draw(QImage& target, const OsdBlock& block, const OsdSwitches& switches);
    // The text with its shadow, as Draw blends it: (1, 1) is the text's top-left corner.
    const QImage& TextImage(const QString& text);
    int CachedTexts() const { return static_cast<int>(m_cache.size()); }

private:
    struct Entry {
        QImage image; // the text with its shadow; (1, 1) is the text's top-left corner
        std::uint64_t lastUse = 0;
    };
    static void BlendOver(QImage& target, const QImage& text, QPoint at, const QRect& clip);

    QFont m_font;
    std::unordered_map<QString, Entry> m_cache;
    std::uint64_t m_clock = 0;
};
