// The 640 x 480 screen made smaller than itself: each pixel of the small
// picture stands for a block of screen pixels and takes the attribute that
// covers most of that block. Averaging would blend the wallpaper's few flat
// colours into ones it never shows; the majority keeps them.
//
//   std::vector<uint8_t> small;
//   ScaleDownByMajority(screen, palette, 200, 150, small);   // 200 x 150 attributes
//   const Rgb18& top_left = palette[small[0]];
#pragma once

#include <cstdint>
#include <vector>

#include "platform/frontend/palette.h"
#include "platform/frontend/screen.h"

namespace kaleidoscope {

// Fills `attributes` row by row with width_px x height_px attributes, at most the
// screen's size; empty when either is 0. Picture pixel (i, j) covers the screen
// pixels from i * 640 / width_px up to (i + 1) * 640 / width_px, and likewise
// downwards. Attributes that show the same colour vote together under the lowest
// of them; a tie goes to the lowest attribute among the tied ones.
void ScaleDownByMajority(const Screen& screen, const Palette& palette, int width_px, int height_px,
                         std::vector<uint8_t>& attributes);

}  // namespace kaleidoscope
