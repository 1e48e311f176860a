// What a run of the program may be told from outside: the one setting the
// program has beyond its front end.
//
//   RunProgram(frontend, {.draw_time_hundredths = 200});
#pragma once

#include <cstdint>

#include "pattern/draw_pace.h"

namespace kaleidoscope {

struct ProgramSettings {
  // How long the drawing of one wallpaper takes on the program's clock; 0 draws at
  // once, as fast as the machine goes.
  uint32_t draw_time_hundredths = kDefaultDrawTime_hundredths;
};

}  // namespace kaleidoscope
