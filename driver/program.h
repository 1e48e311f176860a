// The program's main flow and its entry point for front ends.
//
//   HeadlessFrontend frontend(options);
//   int exit_code = RunProgram(frontend, {.draw_time_hundredths = 200});
//   // 0 after the credits, 255 after a failure, or what the front end ended with
#pragma once

#include "driver/program_settings.h"
#include "platform/frontend/frontend.h"
#include "platform/runtime.h"

namespace kaleidoscope {

// Selects the screen, sets the palette and draws wallpapers until a key; never returns.
[[noreturn]] void RunWallpapers(Runtime& runtime, const ProgramSettings& settings);

// Runs the program on `frontend` until it ends and returns its exit code. A
// run-time failure, or an allocation that fails ("Out of memory"), is reported
// through the front end and gives 255. The program's module-level state (KeyText,
// RightRuns, LeftRuns) starts empty with every call.
int RunProgram(Frontend& frontend, const ProgramSettings& settings = {});

}  // namespace kaleidoscope
