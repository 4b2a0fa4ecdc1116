#pragma once

#include <QImage>

// The picture-button strips, drawn from one glyph each: four frames side by side (latched or
// pressed, disabled, normal, under the pointer), each a button face of the frame's size with the
// glyph coloured for that state. The glyph sources are SVGs in artwork/glyphs whose colours are
// tokens: #010101 the glyph, #020202 its accent, #030303 the face behind it.
namespace StripArtwork {
// A null image for an id that is not a strip.
QImage Render(int id);
} // namespace StripArtwork
