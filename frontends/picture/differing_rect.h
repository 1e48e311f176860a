// Where two screens differ: the smallest rectangle that holds every pixel in
// which they do, found a word of eight pixels at a time, for front ends and
// exports that draw again only what changed.
//
//   PixelRect changed = DifferingRect(shown, screen);   // empty if they are the same
//   changed = DifferingRect(shown, screen, {0, 100, 640, 200});   // rows 100 to 199 only
#pragma once

#include "frontends/picture/pixel_rect.h"
#include "platform/frontend/screen.h"

namespace kaleidoscope {

// The smallest rectangle holding every pixel in which `a` and `b` differ; empty if none.
// The second form looks only within `within` (a part of the screen), for screens known to
// agree outside it.
PixelRect DifferingRect(const Screen& a, const Screen& b);
PixelRect DifferingRect(const Screen& a, const Screen& b, const PixelRect& within);

}  // namespace kaleidoscope
