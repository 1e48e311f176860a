// The kaleidoscope executable: reads the command line, picks a front end and
// runs the program on it.
//
// Without a front-end option it opens a window when a desktop is there, else
// draws in the terminal when standard output is one that can show the picture;
// with neither, selecting the screen fails as it would on a machine without
// the display. --root and --window-id make it a screensaver. The window and
// the screensaver front ends are modules of their own, each loaded only when
// it may run (app/module_loader.h). --setup-screensaver runs nothing: it adds
// the program to the user's XScreenSaver list. An allocation that fails anywhere,
// start-up included, is reported as "Out of memory" with exit code 255.
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <new>

#include "app/cli/options.h"
#include "app/desktop_modes.h"
#include "app/setup/idle_daemon_lines.h"
#include "app/setup/screensaver_setup.h"
#include "app/standard_descriptors.h"
#include "driver/program.h"
#include "frontends/console/environment.h"
#include "frontends/console/failure_report.h"
#include "frontends/console/out_of_memory.h"
#include "frontends/console/quoted.h"
#include "frontends/headless/headless_frontend.h"
#include "frontends/realtime/real_clock.h"
#include "frontends/terminal/terminal_frontend.h"
#include "platform/base/failure.h"
#if KALEIDOSCOPE_HAVE_WINDOW || KALEIDOSCOPE_HAVE_SAVER
#include "app/module_digests.h"
#include "app/module_loader.h"
#endif
#if KALEIDOSCOPE_HAVE_WINDOW
#include "frontends/window/window_module.h"
#endif
#if KALEIDOSCOPE_HAVE_SAVER
#include "frontends/saver/saver_module.h"
#endif

namespace {

using namespace kaleidoscope;

// Opening a window fails as selecting the screen would: one line on standard
// error saying why, then the program's own failure report.
int WindowUnavailable(const std::string& reason) {
  std::cerr << "kaleidoscope: cannot open a window: " << reason << '\n';
  ReportFailureToUser(kIllegalFunctionCall);
  return kExitCodeFailure;
}

#if KALEIDOSCOPE_HAVE_WINDOW
constexpr ModuleFile kWindowModule{.name = "window",
                                   .path = KALEIDOSCOPE_WINDOW_MODULE,
                                   .symbol = kWindowModuleSymbol,
                                   .digest = &kWindowModuleDigest};

// The window's module is loaded only when a desktop may be there: with none of
// these set, the window front end would find none either.
bool DisplayAvailable() {
  if (!WindowSystemNamed()) return false;
  if (WaylandWindowAvailable()) return true;
  std::string error;
  const auto* module = LoadModule<WindowModule>(kWindowModule, error);
  if (module == nullptr) {
    std::cerr << "kaleidoscope: no window: " << error << '\n';
    return false;
  }
  return module->display_available();
}

// On a Wayland desktop the program draws its window itself: SDL's Wayland keyboard
// crashes on the keymaps of virtual keyboards.
int RunWindow(const Options& options) {
  if (const auto exit_code = RunWaylandWindow(options, ProgramSettingsOf(options)))
    return *exit_code;
  std::string error;
  const auto* module = LoadModule<WindowModule>(kWindowModule, error);
  if (module == nullptr) return WindowUnavailable(error);
  const std::unique_ptr<Frontend, void (*)(Frontend*)> frontend(
      module->create({.start_hundredths = options.start_hundredths,
                      .scale = options.scale,
                      .fullscreen = options.fullscreen,
                      .fit = options.fit}),
      module->destroy);
  const int exit_code = RunProgram(*frontend, ProgramSettingsOf(options));
  module->hold_text_screen(frontend.get());
  return exit_code;
}
#else
bool DisplayAvailable() { return WaylandWindowAvailable(); }

int RunWindow(const Options& options) {
  if (const auto exit_code = RunWaylandWindow(options, ProgramSettingsOf(options)))
    return *exit_code;
  return WindowUnavailable("this build has no window front end");
}
#endif

std::optional<OutputTarget> Target(const std::optional<std::string>& path) {
  if (!path) return std::nullopt;
  return OutputTarget{.path = *path, .shown_name = ShownPath(*path)};
}

int RunHeadless(const Options& options, const ClosedAtStart& closed_at_start) {
  const ImageSize size = ExportSizeOf(options);
  HeadlessSettings settings{
      // The local time only when no time is given: reading it reads the time zone's file.
      .start_hundredths =
          options.start_hundredths ? *options.start_hundredths : LocalTimeOfDayHundredths(),
      .cycles = options.cycles,
      .png = Target(options.png_path),
      .gif = Target(options.gif_path),
      .y4m = Target(options.y4m_path),
      .width_px = size.width_px,
      .height_px = size.height_px,
      .fit = options.fit,
      .frames_per_second = options.frames_per_second,
      .show_progress = !options.quiet && isatty(STDERR_FILENO),
      .closed_at_start = closed_at_start};
  HeadlessFrontend frontend(std::move(settings));
  return RunProgram(frontend, ProgramSettingsOf(options));
}

#if KALEIDOSCOPE_HAVE_SAVER
constexpr ModuleFile kSaverModule{.name = "screensaver",
                                  .path = KALEIDOSCOPE_SAVER_MODULE,
                                  .symbol = kSaverModuleSymbol,
                                  .digest = &kSaverModuleDigest};
#endif

// Drawing as a screensaver fails as selecting the screen would, without waiting
// for a key, since a daemon runs it: one line on standard error saying why, then
// the program's own failure report.
int SaverUnavailable(const std::string& reason) {
  std::cerr << "kaleidoscope: cannot draw as a screensaver: " << reason << "\n\n"
            << kIllegalFunctionCall << '\n';
  return kExitCodeFailure;
}

// A daemon names the window in XSCREENSAVER_WINDOW; --window-id, which a settings
// dialog adds for its preview, names one too and wins.
int RunSaver(const Options& options) {
  std::optional<uint32_t> window_id = options.window_id;
  const char* given = std::getenv("XSCREENSAVER_WINDOW");
  if (!window_id && given != nullptr && *given != '\0') {
    window_id = ParseWindowId(given);
    if (!window_id) {
      std::cerr << "kaleidoscope: XSCREENSAVER_WINDOW is not a window id: " << Quoted(given)
                << '\n';
      return kExitCodeUsage;
    }
  }
#if KALEIDOSCOPE_HAVE_SAVER
  std::string error;
  const auto* module = LoadModule<SaverModule>(kSaverModule, error);
  if (module == nullptr) return SaverUnavailable(error);
  const std::unique_ptr<Frontend, void (*)(Frontend*)> frontend(
      module->create({.start_hundredths = options.start_hundredths,
                      .window_id = window_id,
                      .fit = options.fit}),
      module->destroy);
  return RunProgram(*frontend, ProgramSettingsOf(options));
#else
  return SaverUnavailable("this build has no X11 front end");
#endif
}

int RunTerminal(const Options& options, TerminalSettings settings = {}) {
  settings.start_hundredths = options.start_hundredths;
  settings.graphics = options.graphics;
  // On the heap: it keeps a copy of the screen, too large for a stack that may not be
  // able to grow under a memory limit.
  const auto frontend = std::make_unique<TerminalFrontend>(std::move(settings));
  return RunProgram(*frontend, ProgramSettingsOf(options));
}

int Run(int argc, char** argv, const ClosedAtStart& closed_at_start) {
  const ParsedCommandLine parsed = ParseCommandLine(argc, argv);
  if (parsed.exit_code) {
    (*parsed.exit_code == 0 ? std::cout : std::cerr) << parsed.message;
    return *parsed.exit_code;
  }
  const Options& options = parsed.options;
  if (options.setup_screensaver) {
    // XScreenSaver does not run on Wayland: its idle daemon's lines instead.
    if (IsWaylandSession()) return PrintIdleDaemonLines(std::cout);
    return SetUpScreensaver(std::cout, std::cerr);
  }
  switch (options.frontend) {
    case FrontendChoice::kHeadless:
      return RunHeadless(options, closed_at_start);
    case FrontendChoice::kWindow:
      return RunWindow(options);
    case FrontendChoice::kTerminal:
      if (const auto problem = TerminalFrontend::TerminalTypeProblem()) {
        std::cerr << "kaleidoscope: option --terminal needs a terminal that takes escape "
                     "sequences ("
                  << *problem << "); use --window or --headless\n";
        return kExitCodeUsage;
      }
      return RunTerminal(options);
    case FrontendChoice::kSaver:
      return RunSaver(options);
    case FrontendChoice::kStandaloneSaver:
    case FrontendChoice::kWallpaper:
      return RunOnEveryOutput(options, ProgramSettingsOf(options));
    case FrontendChoice::kAutomatic:
      break;
  }
  if (DisplayAvailable()) {
    // Whoever typed the command in a terminal would otherwise look at a terminal
    // where nothing happens.
    if (isatty(STDERR_FILENO)) std::cerr << "drawing in a window; --terminal draws here\n";
    return RunWindow(options);
  }
  return RunTerminal(options,
                     {.start_hundredths = std::nullopt,
                      .unavailable_prefix = "kaleidoscope: no display (DISPLAY and "
                                            "WAYLAND_DISPLAY reach no window system) and "});
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything opens a file, which could otherwise take the number of a standard
  // descriptor the program was started without.
  const ClosedAtStart closed_at_start = FillClosedStandardDescriptors();
  EndOutOfMemoryWhenUnwindingFails();
  try {
    return Run(argc, argv, closed_at_start);
  } catch (const std::bad_alloc&) {
    // Outside a run: the front end, if there was one, has given the terminal back.
    ReportFailureToUser(kOutOfMemory);
    return kExitCodeFailure;
  }
}
