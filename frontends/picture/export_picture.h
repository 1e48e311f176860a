// The screen as an exported image: its size and layout from ExportLayout, one
// attribute per pixel, kept up to date from frame to frame.
//
//   ExportPicture picture(LayoutForExport(1920, 1080));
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

#include "frontends/picture/export_layout.h"
#include "frontends/picture/pixel_rect.h"
#include "platform/frontend/palette.h"
#include "platform/frontend/screen.h"

namespace kaleidoscope {

class ExportPicture {
 public:
  // All attribute 0 until the first update.
  explicit ExportPicture(const ExportLayout& layout);

  // Draws what differs from the last update's screen and palette (all of it the first
  // time, margins included) and returns the exported pixels that may have changed:
  // empty when nothing did.
  PixelRect Update(const Screen& screen, const Palette& palette);

  // The same for a screen known to equal the last update's outside `may_differ` (what a
  // frame timeline saw change): only that part is compared.
  PixelRect Update(const Screen& screen, const Palette& palette, const PixelRect& may_differ);

  const ExportLayout& layout() const { return layout_; }

  // layout().width_px * layout().height_px attributes, row by row.
  const std::vector<uint8_t>& pixels() const { return pixels_; }

 private:
  void Draw(const Screen& screen, const Palette& palette, const PixelRect& screen_rect,
            PixelRect& exported);

  ExportLayout layout_;
  std::vector<uint8_t> pixels_;
  std::unique_ptr<Screen> drawn_screen_;  // the screen as of the last update
  Palette drawn_palette_;
  bool drawn_ = false;
};

// The smallest rectangle holding every pixel in which `a` and `b` differ; empty if none.
// The second form looks only within `within` (a part of the screen), for screens known to
// agree outside it.
PixelRect DifferingRect(const Screen& a, const Screen& b);
PixelRect DifferingRect(const Screen& a, const Screen& b, const PixelRect& within);

}  // namespace kaleidoscope
