// The front ends that fill a whole desktop, on whichever window system the
// session has: --saver and --wallpaper on every output of a Wayland
// compositor or every monitor of an X display, and the window on a Wayland
// desktop, which the program draws itself (frontends/wayland/).
//
//   if (options.frontend == FrontendChoice::kWallpaper) {
//     return RunOnEveryOutput(options, settings);
//   }
//   if (const auto code = RunWaylandWindow(options, settings)) return *code;
//   // ... else SDL's window
#pragma once

#include <optional>

#include "app/cli/options.h"
#include "driver/program_settings.h"

namespace kaleidoscope {

// --saver or --wallpaper until it ends: on Wayland when WAYLAND_DISPLAY reaches a
// compositor, else on the X display. Its exit code: 0 at the end, 2 for --wallpaper on
// a compositor without a layer shell, 255 when neither desktop can be drawn on.
int RunOnEveryOutput(const Options& options, const ProgramSettings& settings);

// The window on a Wayland desktop, run to its end: its exit code; nullopt when this is
// no Wayland desktop the program draws on itself (no compositor, SDL_VIDEODRIVER names
// a driver, or the compositor draws no title bars while an X display is there), for
// SDL's window to open instead.
std::optional<int> RunWaylandWindow(const Options& options, const ProgramSettings& settings);

// Whether RunWaylandWindow would open a window; never fails.
bool WaylandWindowAvailable();

}  // namespace kaleidoscope
