#pragma once

#include <cstdint>

// The picture conversions of the frame hand-off. All work on buffers the caller sized once for the
// largest frame; none allocates.

// Planar 4:2:0 (Y plane, then U at width*height, then V at width*height*5/4) to packed 4:2:2
// (Y0 U Y1 V): each chroma row serves the two luma rows it was taken from.
void Yuv420ToYuy2(const std::uint8_t* planar, int width, int height, std::uint8_t* packed);

// Packed 4:2:2 to a bottom-up picture of B, G, R bytes without row padding (the first input row
// becomes the last output row), with the fixed-point tables only.
void Yuy2ToBgrBottomUp(const std::uint8_t* packed, int width, int height, std::uint8_t* bgr);

// Fills a packed 4:2:2 picture with the covert blue.
void FillCovertYuy2(std::uint8_t* packed, int width, int height);
