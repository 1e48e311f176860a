// What a run of the program may be told from outside, beyond its front end.
//
//   RunProgram(frontend, {.draw_time_hundredths = 200, .start_random_bits = 0});
#pragma once

#include <cstdint>

#include "pattern/draw_pace.h"

namespace kaleidoscope {

struct ProgramSettings {
  // How long the drawing of one wallpaper takes on the program's clock; 0 draws at
  // once, as fast as the machine goes.
  uint32_t draw_time_hundredths = kDefaultDrawTime_hundredths;
  // The random source's bits that a reseed from the clock keeps, at start (0 as the
  // program itself starts): with a start time, they bring a later wallpaper of another run.
  uint8_t start_random_bits = 0;
};

}  // namespace kaleidoscope
