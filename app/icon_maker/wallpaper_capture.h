// One wallpaper of the program, kept in memory: what `kaleidoscope --headless
// --time T` draws, for pictures made from it.
//
//   const auto wallpaper = CaptureWallpaper(4'320'100);   // 12:00:01
//   if (!wallpaper) ...;                                  // the program failed
//   Use(wallpaper->screen, wallpaper->palette);
//
// The program runs on the headless front end, whose clock moves only while
// the program waits, so the same start always gives the same wallpaper.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/frontend/palette.h"
#include "platform/frontend/screen.h"

namespace kaleidoscope {

struct Wallpaper {
  Screen screen;
  Palette palette;
};

// The first wallpaper drawn from start_hundredths (below kHundredthsPerDay); null if the
// program ended otherwise than by finishing it, after its report on standard error.
std::unique_ptr<Wallpaper> CaptureWallpaper(uint32_t start_hundredths);

}  // namespace kaleidoscope
