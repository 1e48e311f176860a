// Settings for tests of the program's own timing, in which drawing takes no
// time on the clock: every key poll looks once and the wait alone moves on.
#pragma once

#include "driver/program_settings.h"

namespace kaleidoscope::testing {

inline constexpr ProgramSettings kInstantDrawing{.draw_time_hundredths = 0};

}  // namespace kaleidoscope::testing
