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

void DrawLine(Screen& screen, int16_t from_x, int16_t from_y, int16_t to_x, int16_t to_y,
              uint8_t attribute);

// As DrawLine, but the k-th pixel from the unclipped `from` end is set only where
// bit 15 - (k mod 16) of `pattern` is 1.
void DrawPatternedLine(Screen& screen, int16_t from_x, int16_t from_y, int16_t to_x, int16_t to_y,
                       uint8_t attribute, uint16_t pattern);

}  // namespace kaleidoscope
