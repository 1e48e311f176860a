// The window's title names the wallpaper on screen, so that a person who
// likes one can make it again: its clock reading and, when not 0, the random
// bits its reseed kept, as --time and --random-bits take them.
//
//   WindowTitle({.reseed_hundredths = 4'320'100, .kept_random_bits = 0});
//   // "kaleidoscope — 12:00:01"
//   WindowTitle({4'320'125, 7});   // "kaleidoscope — 12:00:01.25, random bits 7"
#pragma once

#include <string>

#include "platform/frontend/frontend.h"

namespace kaleidoscope {

// The title before any wallpaper is drawn.
inline constexpr char kPlainWindowTitle[] = "kaleidoscope";

// UTF-8; HH:MM:SS with .cc only when the hundredths are not 0.
std::string WindowTitle(const WallpaperOrigin& origin);

}  // namespace kaleidoscope
