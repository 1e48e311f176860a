// The ellipse outline: a midpoint circle walk whose short axis is squeezed
// by the aspect.
//
//   DrawEllipseOutline(screen, 46, 40, 10, 0.5f, 3);   // 21 wide, 11 high
//
// The circle of radius R is walked once; every offset on the short axis v
// becomes (f*v + 32768) >> 16 with f = round(65536 * min(q, 1/q)), vertical
// when q < 1 and horizontal when q > 1. q = 0 and q = +infinity both give
// f = 0: a straight run through the centre.
#pragma once

#include <cstdint>

#include "platform/frontend/screen.h"

namespace kaleidoscope {

// Draws the outline centred on (cx, cy); pixels off the screen are skipped. q >= 0.
void DrawEllipseOutline(Screen& screen, int cx, int cy, int radius_px, float q, uint8_t attribute);

}  // namespace kaleidoscope
