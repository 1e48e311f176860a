// Paints the screen through the palette into a window's device context of any
// size, with GDI.
//
//   GdiPainter painter;
//   painter.Paint(dc, client_width, client_height, screen, palette);
//
// At a whole factor the indexed screen itself is stretched (StretchDIBits of
// an 8-bit image whose colour table is the palette), so a frame costs GDI one
// call; otherwise the picture is made at the window's size first and copied
// as it is. The window around the picture is the colour of attribute 0.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/frontend/palette.h"
#include "platform/frontend/screen.h"

namespace kaleidoscope {

class GdiPainter {
 public:
  // Draws nothing into an empty window; never fails (GDI drops what it cannot draw).
  void Paint(HDC dc, int width_px, int height_px, const Screen& screen, const Palette& palette);

 private:
  std::vector<uint8_t> small_picture_;  // a picture smaller than the screen, rows padded
};

}  // namespace kaleidoscope
