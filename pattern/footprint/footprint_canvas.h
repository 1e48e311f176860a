// The footprint itself: the tile drawn once on a canvas of the screen's size
// around its middle (pattern/footprint/canvas_geometry.h), each pixel in the
// colour of the last line that set it, and the copy of its drawn pixels onto
// the screen at any centre.
//
//   canvas.Clear();
//   DrawLine(canvas.screen(), 300, 240, 340, 250, 3);    // the tile's lines, in order
//   canvas.Close({300, 340, 240, 250});                  // the box they all lie in
//   canvas.CopyTo(screen, 100 - 320, 80 - 240, RowCopy::kFastest);   // centred at (100, 80)
#pragma once

#include <array>
#include <cstdint>

#include "pattern/footprint/drawn_row_copy.h"
#include "pattern/footprint/pixel_box.h"
#include "platform/frontend/screen.h"

namespace kaleidoscope::footprint {

class FootprintCanvas {
 public:
  // Unwritten everywhere again: only the rows the last drawing set, when it
  // was closed, else the whole canvas.
  void Clear();
  // Where the tile is drawn, its centre at the canvas's (320, 240).
  Screen& screen() { return canvas_; }
  // Ends the drawing, whose pixels all lie within `drawn_box`, a box inside the
  // canvas: finds each row's first and last drawn pixel.
  void Close(const PixelBox& drawn_box);
  const PixelBox& drawn_box() const { return drawn_box_; }
  // Stores each drawn pixel at the screen pixel (shift_x, shift_y) away, where
  // that lies on the screen, and leaves every other screen pixel alone. Only
  // after Close.
  void CopyTo(Screen& screen, int shift_x, int shift_y, RowCopy copy) const;

 private:
  // kUnwritten where nothing is drawn.
  Screen canvas_;
  // Closed since the last Clear: every pixel outside the rows' extents is unwritten.
  bool closed_ = false;
  PixelBox drawn_box_;
  // Per row the first and the last pixel drawn; first > last for none.
  std::array<int16_t, kScreenHeight_px> row_first_{};
  std::array<int16_t, kScreenHeight_px> row_last_{};
};

}  // namespace kaleidoscope::footprint
