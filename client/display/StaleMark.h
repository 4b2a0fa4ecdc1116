#pragma once

#include <QRect>
#include <QString>

class QPainter;

// The mark over a live picture that stopped coming: a band across the middle of its division,
// dark red with white text, opaque, so that it reads on any picture and drawing it again each
// second over the same picture changes only the age it shows.
namespace StaleMark {
// "No picture for 12 s", "No picture for 4 min 05 s", "No picture for 2 h 03 min".
QString Text(int seconds);

// Draws the mark for a picture `seconds` old into `division` (the drawing's coordinates) and
// returns the rectangle it covered.
QRect Draw(QPainter& painter, const QRect& division, int seconds);

// The band's colour.
constexpr unsigned kBandRgb = 0xA01818;
} // namespace StaleMark
