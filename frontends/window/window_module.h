// The window front end as a module of its own, which the program loads only
// when it opens a window: SDL2 and the many libraries it pulls in are then
// loaded with it, and a headless or terminal run never loads them.
//
//   const auto* module = LoadModule<WindowModule>(file, error);   // app/module_loader.h
//   if (module != nullptr && module->display_available()) {
//     Frontend* frontend = module->create(settings);
//     RunProgram(*frontend, ...);
//     module->hold_text_screen(frontend);
//     module->destroy(frontend);
//   }
//
// The module is the file kaleidoscope-window.so in lib/kaleidoscope/modules/
// (below the installation's libraries' folder, CMAKE_INSTALL_LIBDIR, which is
// beside bin/); the program looks for it relative to its own executable.
#pragma once

#include "frontends/window/window_frontend.h"
#include "platform/frontend/frontend.h"

namespace kaleidoscope {

// The name of the module's one exported symbol, a WindowModule.
inline constexpr char kWindowModuleSymbol[] = "kaleidoscope_window_module";

// The program takes the module only from its own build: the file must have the
// digest the build recorded for it (app/module_digests.h), so that a module whose
// struct or front end differs from the program's is refused before it is loaded.
struct WindowModule {
  // WindowFrontend::DisplayAvailable.
  bool (*display_available)();
  // A new WindowFrontend; never null.
  Frontend* (*create)(const WindowSettings& settings);
  // WindowFrontend::HoldTextScreen of what create returned, after its run.
  void (*hold_text_screen)(Frontend* frontend);
  // Deletes what create returned.
  void (*destroy)(Frontend* frontend);
};

}  // namespace kaleidoscope
