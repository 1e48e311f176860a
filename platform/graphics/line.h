// The line drawer: a straight line between two pixels, both included,
// clipped to the screen.
//
//   DrawLine(screen, 0, 0, 4, 1, 7);   // (0,0) (1,1) (2,1) (3,1) (4,1)
//
// Lines are always walked from the end with the smaller x, with a bias of 3/4
// instead of 1/2, so a line gives the same pixels whichever end it is drawn
// from. Clipping replaces the `to` end first, as a move's end point is, which
// decides the rounding where a line crosses an edge. Integer arithmetic only.
#pragma once

#include <cstdint>

#include "platform/graphics/screen.h"

namespace kaleidoscope {

void DrawLine(Screen& screen, int from_x, int from_y, int to_x, int to_y, uint8_t attribute);

// As DrawLine, but the k-th pixel from the `from` end is set only where bit
// 15 - (k mod 16) of `pattern` is 1.
void DrawPatternedLine(Screen& screen, int from_x, int from_y, int to_x, int to_y,
                       uint8_t attribute, uint16_t pattern);

}  // namespace kaleidoscope
