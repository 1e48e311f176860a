// The screen written into an XImage as the pixel values of the window's
// visual: enlarged by a whole factor, every screen pixel a square of image
// pixels, or from a smaller picture of attributes pixel for pixel.
//
//   PixelValues pixels = ...;                         // one pixel value per attribute
//   FillEnlarged(screen, pixels, 2, *image);          // image of 1280 x 960 or more
//   FillFromAttributes(small, 200, pixels, *image);   // 200 x (small.size() / 200)
//
// Images of 32 bits per pixel in this machine's byte order, what every
// 24-bit screen gives a local program, are written a word at a time; any other
// format goes through Xlib's XPutPixel, which knows them all.
#pragma once

#include <X11/Xlib.h>

#include <array>
#include <cstdint>
#include <span>

#include "platform/frontend/palette.h"
#include "platform/frontend/screen.h"

namespace kaleidoscope {

using PixelValues = std::array<unsigned long, kAttributeCount>;

// Writes 640 * scale x 480 * scale pixels from the image's top-left corner; the image
// must be at least that large and scale at least 1.
void FillEnlarged(const Screen& screen, const PixelValues& pixels, int scale, XImage& image);

// Writes the attributes, width_px to a row, from the image's top-left corner; the image
// must be at least that large.
void FillFromAttributes(std::span<const uint8_t> attributes, int width_px,
                        const PixelValues& pixels, XImage& image);

}  // namespace kaleidoscope
