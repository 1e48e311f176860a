// The seed picture: a random picture of ellipse nests, boxes and ribbons
// painted into the 93 x 81 seed box at the top-left of the screen.
//
//   DrawSeedPicture(runtime);   // reseeds from the clock, paints, turn angle 0 after
#pragma once

#include "platform/runtime.h"

namespace kaleidoscope {

void DrawSeedPicture(Runtime& runtime);

}  // namespace kaleidoscope
