// The screen as an exported image of any size, fitted by a FitMode, kept up
// to date from frame to frame: one attribute per pixel for the pictures that
// keep the 16 colours (each pixel the attribute under its centre, the majority
// where the screen is made smaller), and, where the factor is not whole and
// above 1, the colours of area sampling too (frontends/picture/fit_painter.h).
// What the picture leaves of the image is attribute 0.
//
//   ExportPicture picture(1920, 1080, FitMode::kCover);
//   PixelRect changed = picture.Update(screen, palette);   // everything, the first time
//   ... draw ...
//   changed = picture.Update(screen, palette);   // only what the drawing touched
//   const uint8_t* row = picture.pixels().data() + y * picture.layout().width_px;
//
// An animation changes a small part of the screen from one frame to the next,
// so only the part of the screen that differs from the last update is drawn
// again, and the writers are told which exported pixels that covers.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "frontends/picture/differing_rect.h"
#include "frontends/picture/fit_painter.h"
#include "frontends/picture/pixel_rect.h"
#include "platform/frontend/palette.h"
#include "platform/frontend/screen.h"

namespace kaleidoscope {

class ExportPicture {
 public:
  // width_px x height_px, each 1 to kLargestExport_px (export_limits.h); all attribute 0 until the
  // first update.
  ExportPicture(int width_px, int height_px, FitMode mode);

  // Draws what differs from the last update's screen and palette (all of it the first
  // time, margins included) and returns the exported pixels that may have changed:
  // empty when nothing did.
  PixelRect Update(const Screen& screen, const Palette& palette);

  // The same for a screen known to equal the last update's outside `may_differ` (what a
  // frame timeline saw change): only that part is compared.
  PixelRect Update(const Screen& screen, const Palette& palette, const PixelRect& may_differ);

  const FitLayout& layout() const { return painter_.layout(); }

  // layout().width_px * layout().height_px attributes, row by row.
  const std::vector<uint8_t>& pixels() const { return pixels_; }

  // True where the factor is not whole and above 1: colours() then holds the colours of
  // area sampling, which pixels() has only to the nearest screen pixel.
  bool blends() const { return layout().sampling == FitSampling::kArea; }

  // With blends(), as many XRGB8888 colours as pixels(), row by row; else empty.
  const std::vector<uint32_t>& colours() const { return colours_; }

 private:
  FitPainter painter_;
  std::vector<uint8_t> pixels_;
  std::vector<uint32_t> colours_;
  std::unique_ptr<Screen> drawn_screen_;  // the screen as of the last update
  Palette drawn_palette_;
  bool drawn_ = false;
};

}  // namespace kaleidoscope
