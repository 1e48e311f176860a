// The line drawer: a straight line between two pixels, both included,
// clipped to the screen.
//
//   DrawLine(screen, 0, 0, 4, 1, 7);   // (0,0) (1,1) (2,1) (3,1) (4,1)
//   DrawLine(screen, 4, 1, 0, 0, 7);   // the same pixels
//
// Lines are always walked from the end with the smaller x, with a bias of 3/4
// instead of 1/2, so a line gives the same pixels whichever end it is drawn
// from. Clipping replaces the `to` end first (as a move's end point is), then
// the `from` end, each onto the first edge it lies beyond in the order left,
// right, top, bottom, rounding halves away from zero; when both ends lie
// off the screen that order decides the pixels where the line crosses the
// edges. Integer arithmetic only; nothing is allocated. Never fails: a line
// wholly off the screen draws nothing.
#pragma once

#include <cstdint>

#include "platform/graphics/screen.h"

namespace kaleidoscope {

// DrawLine for every line that is not two neighbouring pixels on the screen.
void DrawAnyLine(Screen& screen, int16_t from_x, int16_t from_y, int16_t to_x, int16_t to_y,
                 uint8_t attribute);

inline void DrawLine(Screen& screen, int16_t from_x, int16_t from_y, int16_t to_x, int16_t to_y,
                     uint8_t attribute) {
  // A line from a pixel on the screen to itself or to one of its eight
  // neighbours is just its ends. The turtle's one-pixel runs are all such
  // lines, so they are drawn here without a call.
  const int dx = to_x - from_x;
  const int dy = to_y - from_y;
  if (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1 && Screen::Contains(from_x, from_y) &&
      Screen::Contains(to_x, to_y)) {
    uint8_t* const from = screen.attributes().data() + from_y * kScreenWidth_px + from_x;
    from[0] = attribute;
    from[dy * kScreenWidth_px + dx] = attribute;
    return;
  }
  DrawAnyLine(screen, from_x, from_y, to_x, to_y, attribute);
}

// As DrawLine, but the k-th pixel from the unclipped `from` end is set only where
// bit 15 - (k mod 16) of `pattern` is 1.
void DrawPatternedLine(Screen& screen, int16_t from_x, int16_t from_y, int16_t to_x, int16_t to_y,
                       uint8_t attribute, uint16_t pattern);

}  // namespace kaleidoscope
