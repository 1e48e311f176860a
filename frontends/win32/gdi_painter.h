// Paints the screen through the palette into a window's device context of any
// size, with GDI, filling it as a FitMode says (frontends/picture/fit_layout.h).
//
//   GdiPainter painter(FitMode::kCover);   // one per window: it keeps its size's tables
//   painter.Paint(dc, client_width, client_height, screen, palette);
//
// At a whole factor the indexed screen itself is stretched (StretchDIBits of
// an 8-bit image whose colour table is the palette), so a frame costs GDI one
// call and no pixels of ours; otherwise the shared painter makes the picture
// at the window's size in 32-bit pixels, which are copied as they are. What
// the picture leaves of the window is black.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "frontends/picture/fit_painter.h"
#include "platform/frontend/palette.h"
#include "platform/frontend/screen.h"

namespace kaleidoscope {

class GdiPainter {
 public:
  explicit GdiPainter(FitMode mode) : mode_(mode) {}

  // Draws nothing into an empty window; never fails (GDI drops what it cannot draw).
  // Throws std::bad_alloc when a new size's picture cannot be allocated.
  void Paint(HDC dc, int width_px, int height_px, const Screen& screen, const Palette& palette);

 private:
  FitMode mode_;
  FitPainter painter_;          // for the size last painted
  std::vector<uint32_t> xrgb_;  // its picture, where the factor is not whole
};

}  // namespace kaleidoscope
