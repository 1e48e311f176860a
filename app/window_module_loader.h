// The window front end's module, loaded the first time a window is wanted.
//
//   std::string error;
//   if (const WindowModule* module = LoadWindowModule(error)) {
//     Frontend* frontend = module->create(settings);
//     ...
//   } else {
//     std::cerr << "kaleidoscope: cannot open a window: " << error << '\n';
//   }
//
// The module is looked for at KALEIDOSCOPE_WINDOW_MODULE, a path relative to
// the folder of the running executable (as the kernel names it, so that a
// symbolic link to the program finds the module beside the program itself).
#pragma once

#include <string>

#include "frontends/window/window_module.h"

namespace kaleidoscope {

// The module, loaded once and kept until the program ends; null, with one line
// in `error` naming the file and what is wrong, when it is missing, does not
// load or comes from another build. Throws std::bad_alloc, as an allocation
// does, when it or a library it needs cannot be mapped for want of memory.
const WindowModule* LoadWindowModule(std::string& error);

}  // namespace kaleidoscope
