// The kaleidoscope tiling: the captured wedge replayed six times around each
// of 21 tile centres on a staggered grid, with a key poll after every tile.
//
//   TileKaleidoscopes(runtime);   // draws the wallpaper; ends the program on a key
#pragma once

#include "platform/runtime.h"

namespace kaleidoscope {

void TileKaleidoscopes(Runtime& runtime);

}  // namespace kaleidoscope
