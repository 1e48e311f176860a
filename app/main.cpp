// The kaleidoscope executable: reads the command line, picks a front end and
// runs the program on it.
//
// Without a front-end option it opens a window when a desktop is there, else
// draws in the terminal when standard output is one; with neither, selecting
// the screen fails as it would on a machine without the display. The window
// front end is a module of its own, loaded only when a window may open.
#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/cli/options.h"
#include "driver/program.h"
#include "frontends/console/failure_report.h"
#include "frontends/headless/headless_frontend.h"
#include "frontends/realtime/real_clock.h"
#include "frontends/terminal/terminal_frontend.h"
#include "platform/base/failure.h"
#if KALEIDOSCOPE_HAVE_WINDOW
#include "app/window_module_loader.h"
#endif

namespace {

using namespace kaleidoscope;

constexpr int kExitCodeFailure = 255;

ProgramSettings Settings(const Options& options) {
  return {.draw_time_hundredths = options.draw_time_hundredths};
}

// Opening a window fails as selecting the screen would: one line on standard
// error saying why, then the program's own failure report.
int WindowUnavailable(const std::string& reason) {
  std::cerr << "kaleidoscope: cannot open a window: " << reason << '\n';
  ReportFailureToUser(kIllegalFunctionCall);
  return kExitCodeFailure;
}

#if KALEIDOSCOPE_HAVE_WINDOW
bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// The window's module is loaded only when a desktop may be there: with none of
// these set, the window front end would find none either.
bool DisplayAvailable() {
  if (!IsSet("SDL_VIDEODRIVER") && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY")) return false;
  std::string error;
  const WindowModule* module = LoadWindowModule(error);
  if (module == nullptr) {
    std::cerr << "kaleidoscope: no window: " << error << '\n';
    return false;
  }
  return module->display_available();
}

int RunWindow(const Options& options) {
  std::string error;
  const WindowModule* module = LoadWindowModule(error);
  if (module == nullptr) return WindowUnavailable(error);
  const std::unique_ptr<Frontend, void (*)(Frontend*)> frontend(
      module->create({.start_hundredths = options.start_hundredths,
                      .scale = options.scale,
                      .fullscreen = options.fullscreen}),
      module->destroy);
  return RunProgram(*frontend, Settings(options));
}
#else
bool DisplayAvailable() { return false; }

int RunWindow(const Options&) { return WindowUnavailable("this build has no window front end"); }
#endif

int RunTerminal(const Options& options, TerminalSettings settings = {}) {
  settings.start_hundredths = options.start_hundredths;
  TerminalFrontend frontend(std::move(settings));
  return RunProgram(frontend, Settings(options));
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
      return RunProgram(frontend, Settings(options));
    }
    case FrontendChoice::kWindow:
      return RunWindow(options);
    case FrontendChoice::kTerminal:
      return RunTerminal(options);
    case FrontendChoice::kAutomatic:
      break;
  }
  if (DisplayAvailable()) return RunWindow(options);
  return RunTerminal(options,
                     {.start_hundredths = std::nullopt,
                      .unavailable_reason = "kaleidoscope: no display (DISPLAY and WAYLAND_DISPLAY "
                                            "reach no window system) and standard output is not "
                                            "a terminal"});
}
