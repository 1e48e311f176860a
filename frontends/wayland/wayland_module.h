// The Wayland front ends as a module of their own, which the program loads
// only for --saver and --wallpaper on a Wayland desktop and for the window
// there: libwayland-client, xkbcommon and what they pull in are then loaded
// with it, and no other run loads them.
//
//   const auto* module = LoadModule<WaylandModule>(file, error);   // app/module_loader.h
//   std::string why;
//   CoverProblem problem;
//   Frontend* frontend = module->create_cover({.mode = CoverMode::kSaver}, why, problem);
//   if (frontend == nullptr) ...;   // `why` says why, `problem` what kind
//   RunProgram(*frontend, ...);
//   module->destroy(frontend);
//
// The module is the file kaleidoscope-wayland.so beside the window's module. It
// holds its own copy of the native program end, which unwinds, so that the end
// of a screensaver reaches RunProgram in the executable as any ending does.
#pragma once

#include <string>

#include "frontends/wayland/cover_frontend.h"
#include "frontends/wayland/wayland_window_frontend.h"
#include "platform/frontend/frontend.h"

namespace kaleidoscope {

// The name of the module's one exported symbol, a WaylandModule.
inline constexpr char kWaylandModuleSymbol[] = "kaleidoscope_wayland_module";

// The program takes the module only from its own build: the file must have the
// digest the build recorded for it (app/module_digests.h), so that a module whose
// struct or front ends differ from the program's is refused before it is loaded.
struct WaylandModule {
  // A new CoverFrontend, or null with why in `error` (one line, no prefix) and `problem`.
  Frontend* (*create_cover)(const CoverSettings& settings, std::string& error,
                            CoverProblem& problem);
  // A new WaylandWindowFrontend, or null with why in `error`: no compositor, or one that
  // draws no title bars while an X display is there too (the SDL window serves it).
  Frontend* (*create_window)(const WaylandWindowSettings& settings, std::string& error);
  // WaylandWindowFrontend::HoldTextScreen of what create_window returned, after its run.
  void (*hold_text_screen)(Frontend* frontend);
  // Deletes what either returned.
  void (*destroy)(Frontend* frontend);
};

}  // namespace kaleidoscope
