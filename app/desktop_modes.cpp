/*
 * Picks the window system for the desktop-wide front ends and for the Wayland window, then runs
 * the program on the front end it gets. Each path loads a module, has it create a front end, and
 * hands that to RunProgram under a handle that gives it back through the same module's destroy.
 * The cover modes try Wayland first and may go on to X, and report their failures themselves. The
 * Wayland window instead answers a failure with nullopt and no message, leaving the choice of
 * another window to the caller.
 */
#include "app/desktop_modes.h"

#include <iostream>
#include <memory>
#include <string>

#include "driver/program.h"
#include "frontends/console/environment.h"
#include "platform/base/failure.h"
#if KALEIDOSCOPE_HAVE_WAYLAND || KALEIDOSCOPE_HAVE_SAVER
#include "app/module_digests.h"
#include "app/module_loader.h"
#endif
#if KALEIDOSCOPE_HAVE_WAYLAND
#include "frontends/wayland/wayland_module.h"
#endif
#if KALEIDOSCOPE_HAVE_SAVER
#include "frontends/saver/saver_module.h"
#endif

namespace kaleidoscope {

namespace {

using FrontendHandle = std::unique_ptr<Frontend, void (*)(Frontend*)>;

// Any choice but kWallpaper reads as --saver, so this suits only the two cover modes.
const char* ModeOption(const Options& options) {
  return options.frontend == FrontendChoice::kWallpaper ? "--wallpaper" : "--saver";
}

// As the other screensaver front ends fail: one line saying why, then the program's
// own failure report, without waiting for a key.
int Unavailable(const Options& options, const std::string& reason) {
  std::cerr << "kaleidoscope: cannot run " << ModeOption(options) << ": " << reason << "\n\n"
            << kIllegalFunctionCall << '\n';
  return kExitCodeFailure;
}

#if KALEIDOSCOPE_HAVE_WAYLAND
constexpr ModuleFile kWaylandModule{.name = "Wayland",
                                    .path = KALEIDOSCOPE_WAYLAND_MODULE,
                                    .symbol = kWaylandModuleSymbol,
                                    .digest = &kWaylandModuleDigest};
#endif

#if KALEIDOSCOPE_HAVE_SAVER
constexpr ModuleFile kSaverModule{.name = "screensaver",
                                  .path = KALEIDOSCOPE_SAVER_MODULE,
                                  .symbol = kSaverModuleSymbol,
                                  .digest = &kSaverModuleDigest};
#endif

// The caller has already found DISPLAY set. A build without the saver module still compiles this
// and ends with the failure code and a reason.
int RunOnX11(const Options& options, const ProgramSettings& settings) {
#if KALEIDOSCOPE_HAVE_SAVER
  std::string error;
  const auto* module = LoadModule<SaverModule>(kSaverModule, error);
  if (module == nullptr) return Unavailable(options, error);
  const MonitorCoverSettings cover{.start_hundredths = options.start_hundredths,
                                   .wallpaper = options.frontend == FrontendChoice::kWallpaper,
                                   .fit = options.fit};
  const FrontendHandle frontend(module->create_monitor_cover(cover), module->destroy);
  return RunProgram(*frontend, settings);
#else
  (void)settings;
  return Unavailable(options, "this build has no X11 front end");
#endif
}

}  // namespace

int RunOnEveryOutput(const Options& options, const ProgramSettings& settings) {
#if KALEIDOSCOPE_HAVE_WAYLAND
  if (IsSet("WAYLAND_DISPLAY")) {
    std::string error;
    const auto* module = LoadModule<WaylandModule>(kWaylandModule, error);
    // A module that does not load ends the run here, even with DISPLAY set; only a failed
    // create_cover can lead on to X.
    if (module == nullptr) return Unavailable(options, error);
    const CoverSettings cover{.mode = options.frontend == FrontendChoice::kWallpaper
                                          ? CoverMode::kWallpaper
                                          : CoverMode::kSaver,
                              .start_hundredths = options.start_hundredths,
                              .fit = options.fit};
    // Starts as kNone, so a failure that create_cover does not classify counts as an unreachable
    // display and not as an unsupported mode.
    CoverProblem problem = CoverProblem::kNone;
    Frontend* made = module->create_cover(cover, error, problem);
    if (made != nullptr) {
      const FrontendHandle frontend(made, module->destroy);
      return RunProgram(*frontend, settings);
    }
    // This ends the run without trying X, even if DISPLAY is set, and prints the reason alone,
    // without the program's failure report.
    if (problem == CoverProblem::kUnsupported) {
      std::cerr << "kaleidoscope: " << error << '\n';
      return kExitCodeUsage;
    }
    // A WAYLAND_DISPLAY that reaches nothing: the X display, if there is one.
    if (!IsSet("DISPLAY")) return Unavailable(options, error);
  }
#endif
  if (!IsSet("DISPLAY")) {
    return Unavailable(options, "no display (DISPLAY and WAYLAND_DISPLAY are not set)");
  }
  // Reached with WAYLAND_DISPLAY unset or after a failed Wayland attempt, whose error text is then
  // dropped: X reports its own problems.
  return RunOnX11(options, settings);
}

#if KALEIDOSCOPE_HAVE_WAYLAND
namespace {

// The Wayland window's module when this session is one it serves, else null.
const WaylandModule* WaylandWindowModule() {
  if (!IsSet("WAYLAND_DISPLAY") || IsSet("SDL_VIDEODRIVER")) return nullptr;
  std::string error;
  return LoadModule<WaylandModule>(kWaylandModule, error);
}

}  // namespace

// Every nullopt is returned before RunProgram starts, so a caller that then opens another window
// never runs the program twice.
std::optional<int> RunWaylandWindow(const Options& options, const ProgramSettings& settings) {
  const WaylandModule* module = WaylandWindowModule();
  if (module == nullptr) return std::nullopt;
  std::string error;
  Frontend* made = module->create_window({.start_hundredths = options.start_hundredths,
                                          .scale = options.scale,
                                          .fullscreen = options.fullscreen,
                                          .fit = options.fit},
                                         error);
  if (made == nullptr) return std::nullopt;
  const FrontendHandle frontend(made, module->destroy);
  const int exit_code = RunProgram(*frontend, settings);
  // Needs the front end still alive: the handle destroys it only when this function returns, after
  // the exit code has been saved.
  module->hold_text_screen(frontend.get());
  return exit_code;
}

// Finds out by really creating a window with default settings and destroying it at once, without
// running the program. RunWaylandWindow later creates its own with the user's options.
bool WaylandWindowAvailable() {
  const WaylandModule* module = WaylandWindowModule();
  if (module == nullptr) return false;
  std::string error;
  Frontend* made = module->create_window({}, error);
  if (made == nullptr) return false;
  module->destroy(made);
  return true;
}
#else
std::optional<int> RunWaylandWindow(const Options&, const ProgramSettings&) { return std::nullopt; }

bool WaylandWindowAvailable() { return false; }
#endif

}  // namespace kaleidoscope
