// The 640 x 480 screen made small enough for a terminal: two pixels per
// character cell, one above the other, each the colour that covers most of the
// screen pixels it stands for.
//
//   TerminalLayout layout = LayoutForTerminal(80, 24);    // 64 x 48 pixels in 64 x 24 cells
//   std::vector<Rgb24> picture;
//   ScaleDownByMajority(screen, palette, layout, picture);  // layout.width_px * height_px colours
#pragma once

#include <vector>

#include "frontends/picture/rgb24.h"
#include "platform/frontend/palette.h"
#include "platform/frontend/screen.h"

namespace kaleidoscope {

struct TerminalLayout {
  int columns = 0;  // the terminal's size in cells
  int rows = 0;
  int width_px = 0;   // the picture: width_px cells wide, height_px / 2 cells high
  int height_px = 0;  // even; 0 when the terminal is too small for any picture
  int left = 0;       // the picture's first cell, counted from 0
  int top = 0;
  friend bool operator==(const TerminalLayout&, const TerminalLayout&) = default;
};

// The largest picture of the screen's proportions (cells about twice as high as
// wide) that fits, centred; never larger than the screen itself.
TerminalLayout LayoutForTerminal(int columns, int rows);

// Fills `picture` row by row with the layout's pixels. Each one covers a block of
// screen pixels and takes the colour most of them show; on a tie, the colour of the
// lowest attribute among the tied ones.
void ScaleDownByMajority(const Screen& screen, const Palette& palette, const TerminalLayout& layout,
                         std::vector<Rgb24>& picture);

}  // namespace kaleidoscope
