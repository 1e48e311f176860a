// The screensaver front end as a module of its own, which the program loads
// only to draw as a screensaver: Xlib, its shared-memory extension and the
// libraries they pull in are then loaded with it, and no other run loads them.
//
//   const auto* module = LoadModule<SaverModule>(file, error);   // app/module_loader.h
//   if (module != nullptr) {
//     Frontend* frontend = module->create(settings);
//     RunProgram(*frontend, ...);
//     module->destroy(frontend);
//   }
//
// The module is the file kaleidoscope-saver.so beside the window's module, in
// lib/kaleidoscope/modules/ below the installation's libraries' folder. It
// holds its own copy of the native program end, which unwinds, so that the end
// of the saver's window reaches RunProgram in the executable as any ending does.
#pragma once

#include "frontends/saver/monitor_cover_frontend.h"
#include "frontends/saver/saver_frontend.h"
#include "platform/frontend/frontend.h"

namespace kaleidoscope {

// The name of the module's one exported symbol, a SaverModule.
inline constexpr char kSaverModuleSymbol[] = "kaleidoscope_saver_module";

// The program takes the module only from its own build: the file must have the
// digest the build recorded for it (app/module_digests.h), so that a module whose
// struct or front end differs from the program's is refused before it is loaded.
struct SaverModule {
  // A new SaverFrontend; never null.
  Frontend* (*create)(const SaverSettings& settings);
  // A new MonitorCoverFrontend (--saver, --wallpaper); never null.
  Frontend* (*create_monitor_cover)(const MonitorCoverSettings& settings);
  // Deletes what either returned.
  void (*destroy)(Frontend* frontend);
};

}  // namespace kaleidoscope
