// Paints the 640 x 480 screen, through the palette, into an XRGB8888 picture
// of any size for a FitMode: what every front end that fills an area shows,
// and what the exports write where their colours are not the palette's.
//
//   FitPainter painter(1920, 1080, FitMode::kCover);   // set-up: allocates, once per size
//   painter.Paint(screen, palette, XrgbBuffer{pixels, 1920 * 4});   // at every presentation
//   painter.Paint(screen, palette, target, PixelRect{0, 0, 100, 50});   // a part only
//
// At a whole factor every screen pixel is a square of area pixels. Between
// whole factors above 1 each area pixel is the mean of the colours under it,
// every screen pixel weighted by the area of the pixel it covers, rounded to
// the nearest value per 8-bit channel (a half upward): squares as sharp as
// whole pixels allow, a one-pixel blend only where two screen pixels meet. Below
// a factor of 1 each area pixel takes the colour of the attribute most of the
// screen pixels under it show (frontends/picture/majority_vote.h). Whatever the
// picture leaves of the area is bar, in the caller's colour; an area pixel the
// picture's edge crosses blends with it.
//
// The tables that make this fast (a few integers per area column and row) are
// made by the constructor; painting allocates nothing. A painter is one
// caller's: painting may keep what it worked out for the next call.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "frontends/picture/fit_layout.h"
#include "frontends/picture/fit_mode.h"
#include "frontends/picture/pixel_rect.h"
#include "frontends/picture/xrgb.h"
#include "platform/frontend/palette.h"
#include "platform/frontend/screen.h"

namespace kaleidoscope {

class FitPainter {
 public:
  // An empty area: paints nothing.
  FitPainter() = default;
  // The layout of LayoutToFit(width_px, height_px, mode) and its tables.
  FitPainter(int width_px, int height_px, FitMode mode);

  const FitLayout& layout() const { return layout_; }

  // Writes every pixel of the area, layout().width_px x layout().height_px from the
  // target's top-left pixel. Never fails, never allocates.
  void Paint(const Screen& screen, const Palette& palette, XrgbBuffer target,
             uint32_t bar_xrgb = kBlackXrgb);

  // Writes only the area pixels inside `area_rect` (clipped to the area); the target
  // still holds the whole area, its top-left pixel the area's.
  void Paint(const Screen& screen, const Palette& palette, XrgbBuffer target,
             const PixelRect& area_rect, uint32_t bar_xrgb = kBlackXrgb);

  // The same for a target that holds only `area_rect`: part.pixels is its top-left
  // pixel (a window's picture without its bars, say). Where `area_rect` goes beyond the
  // area, only the area's pixels are written, at their places in the part.
  void PaintPart(const Screen& screen, const Palette& palette, XrgbBuffer part,
                 const PixelRect& area_rect, uint32_t bar_xrgb = kBlackXrgb);

  // The same area as attributes, one byte a pixel, rows stride_bytes apart, for
  // pictures that keep the 16 colours: at a factor of 1 or more each pixel the
  // attribute under its centre (the squares, at a whole factor), below 1 the majority.
  void PaintAttributes(const Screen& screen, const Palette& palette, uint8_t* pixels,
                       std::ptrdiff_t stride_bytes, const PixelRect& area_rect,
                       uint8_t bar_attribute = 0);

  // The area pixels whose colour or attribute may depend on the screen pixels in
  // `screen_rect`: empty for an empty one.
  PixelRect AreaTouchedBy(const PixelRect& screen_rect) const;

 private:
  // What one area column (or row) covers of the screen's columns (or rows). Squares and
  // area sampling: the screen pixels `first` and `last` (the same, or the next), with
  // the parts of the area pixel they cover, in the axis's units (the first 0 only for
  // a pixel all bar, the last 0 where it meets one screen pixel; what the two leave is
  // bar). Majority: the screen pixels first to last, exclusive.
  // `centre` is the screen pixel under the area pixel's centre, -1 for bar; majority: first
  // too, -1 for a pixel that shows no screen pixel.
  struct Sample {
    int32_t first = 0;
    int32_t last = 0;
    int32_t first_weight = 0;
    int32_t last_weight = 0;
    int32_t centre = -1;
    friend bool operator==(const Sample&, const Sample&) = default;
  };

  static std::vector<Sample> SamplesOf(const FitAxis& axis, FitSampling sampling, int area_px,
                                       int screen_px);

  PixelRect Clipped(const PixelRect& area_rect) const;
  // `rect` lies in the area; part.pixels is its top-left pixel.
  void PaintClipped(const Screen& screen, const Palette& palette, XrgbBuffer part,
                    const PixelRect& rect, uint32_t bar_xrgb);
  // Writes area columns left to right of one row from out[0] on.
  void PaintSquareRow(const uint8_t* screen_row, const std::array<uint32_t, kAttributeCount>& xrgb,
                      uint32_t bar_xrgb, uint32_t* out, int left, int right) const;

  FitLayout layout_;
  std::vector<Sample> columns_;
  std::vector<Sample> rows_;
  // Divides by twice the unit squared, exactly, for the sums this draws (see Paint).
  uint64_t reciprocal_ = 0;
  // Area sampling: the area columns of the picture that are not inside one screen column.
  std::vector<int32_t> blend_columns_;
};

}  // namespace kaleidoscope
