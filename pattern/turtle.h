// The turtle interpreter: runs one turtle command string against the pen.
//
//   RunTurtle(graphics, "TA60");        // turn angle 60 degrees, nothing drawn
//   RunTurtle(graphics, "c3 r2 c5 r1 ");
//
// Raises "Illegal function call" for a malformed string; the commands before
// the faulty one keep their effect.
#pragma once

#include <string_view>

#include "platform/graphics/graphics.h"

namespace kaleidoscope {

void RunTurtle(Graphics& graphics, std::string_view commands);

}  // namespace kaleidoscope
