// The footprint itself: the tile drawn once on a canvas of the screen's size
// around its middle (pattern/footprint/canvas_geometry.h), each pixel in the
// colour of the last line that set it, and the copy of its drawn pixels onto
// the screen at any centre.
//
//   canvas.Open({300, 340, 240, 250});                   // the box the lines all lie in
//   DrawLine(canvas.screen(), 300, 240, 340, 250, 3);    // the tile's lines, in order
//   canvas.Close({300, 340, 240, 250});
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
  // Starts a drawing whose pixels will all lie within `drawn_box`, a box
  // inside the canvas: unwritten everywhere in it. The canvas is read nowhere
  // else, so nothing else of it is touched.
  void Open(const PixelBox& drawn_box);
  // Where the tile is drawn, its centre at the canvas's (320, 240).
  Screen& screen() { return canvas_; }
  // Ends the drawing, in the box it was opened with: finds each row's first
  // and last drawn pixel.
  void Close(const PixelBox& drawn_box);
  const PixelBox& drawn_box() const { return drawn_box_; }
  // Stores each drawn pixel at the screen pixel (shift_x, shift_y) away, where
  // that lies on the screen, and leaves every other screen pixel alone. Only
  // after Close.
  void CopyTo(Screen& screen, int shift_x, int shift_y, RowCopy copy) const;

 private:
  // kUnwritten where nothing is drawn, within the drawing's box.
  Screen canvas_{Screen::kUnfilled};
  PixelBox drawn_box_;
  // Per row the first and the last pixel drawn; first > last for none.
  std::array<int16_t, kScreenHeight_px> row_first_{};
  std::array<int16_t, kScreenHeight_px> row_last_{};
};

}  // namespace kaleidoscope::footprint
