// The kaleidoscope executable: reads the command line, picks a front end and
// runs the program on it.
//
// Without a front-end option it opens a window when a desktop is there, else
// draws in the terminal when standard output is one; with neither, selecting
// the screen fails as it would on a machine without the display.
#include <unistd.h>
#include <iostream>

#include "driver/program.h"
#include "platform/cli/options.h"
#include "platform/headless/headless_frontend.h"
#include "platform/realtime/real_clock.h"
#include "platform/terminal/terminal_frontend.h"
#include "platform/window/window_frontend.h"

namespace {

using namespace kaleidoscope;

int RunWindow(const Options& options) {
  WindowFrontend frontend({.start_hundredths = options.start_hundredths,
                           .scale = options.scale,
                           .fullscreen = options.fullscreen});
  return RunProgram(frontend);
}

int RunTerminal(const Options& options, TerminalSettings settings = {}) {
  settings.start_hundredths = options.start_hundredths;
  TerminalFrontend frontend(std::move(settings));
  return RunProgram(frontend);
}

}  // namespace

int main(int argc, char** argv) {
  const ParsedCommandLine parsed = ParseCommandLine(argc, argv);
  if (parsed.exit_code) {
    (*parsed.exit_code == 0 ? std::cout : std::cerr) << parsed.message;
    return *parsed.exit_code;
  }
  const Options& options = parsed.options;
  switch (options.frontend) {
    case FrontendChoice::kHeadless: {
      HeadlessFrontend frontend(
          {.start_hundredths = options.start_hundredths.value_or(LocalTimeOfDayHundredths()),
           .cycles = options.cycles,
           .png_path = options.png_path});
      return RunProgram(frontend);
    }
    case FrontendChoice::kWindow:
      return RunWindow(options);
    case FrontendChoice::kTerminal:
      return RunTerminal(options);
    case FrontendChoice::kAutomatic:
      break;
  }
  if (WindowFrontend::DisplayAvailable()) return RunWindow(options);
  return RunTerminal(options,
                     {.start_hundredths = std::nullopt,
                      .unavailable_reason = "kaleidoscope: no display (DISPLAY and WAYLAND_DISPLAY "
                                            "reach no window system) and standard output is not "
                                            "a terminal"});
}
