// The fitted screen written into an XImage as the pixel values of the
// window's visual: the picture's part of the window (FitLayout::picture),
// from the image's top-left pixel.
//
//   ImageColours colours{.true_colour = true, .masks = {0xFF0000, 0x00FF00, 0x0000FF}};
//   ImageScratch scratch;   // kept between frames
//   FillFitted(painter, screen, palette, colours, scratch, *image);
//
// 32-bit XRGB in this machine's byte order, what every 24-bit screen gives a
// local program, is painted in place; any other TrueColor format is painted
// in XRGB and each pixel put in through Xlib's XPutPixel, which knows them
// all; a visual without fixed colours has only the palette's 16 colours as
// allocated, and shows each pixel's attribute (the one under its centre, or
// the majority where the screen is made smaller).
#pragma once

#include <X11/Xlib.h>

#include <array>
#include <cstdint>
#include <vector>

#include "frontends/picture/fit_painter.h"
#include "frontends/saver/true_colour.h"
#include "platform/frontend/palette.h"
#include "platform/frontend/screen.h"

namespace kaleidoscope {

struct ImageColours {
  bool true_colour = true;
  TrueColourMasks masks;  // TrueColor: where red, green and blue lie in a pixel
  // Otherwise: the pixel value of each attribute.
  std::array<unsigned long, kAttributeCount> attribute_pixels{};
};

// What a format other than 32-bit XRGB is painted through first; it keeps its memory
// from frame to frame.
struct ImageScratch {
  std::vector<uint32_t> xrgb;
  std::vector<uint8_t> attributes;
};

// The image must be at least painter.layout().picture's size. Never fails.
void FillFitted(FitPainter& painter, const Screen& screen, const Palette& palette,
                const ImageColours& colours, ImageScratch& scratch, XImage& image);

}  // namespace kaleidoscope
