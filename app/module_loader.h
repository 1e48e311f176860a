// Front ends kept in modules of their own, loaded the first time one is
// wanted, so that the libraries they need (SDL2 for the window, Xlib for the
// screensaver, and what those pull in) are loaded with them and never by a
// run that does not use them.
//
//   constexpr ModuleFile kWindow{.name = "window", .path = KALEIDOSCOPE_WINDOW_MODULE,
//                                .symbol = kWindowModuleSymbol, .digest = &kWindowModuleDigest};
//   std::string error;
//   if (const auto* module = LoadModule<WindowModule>(kWindow, error)) {
//     Frontend* frontend = module->create(settings);
//     ...
//   } else {
//     std::cerr << "kaleidoscope: cannot open a window: " << error << '\n';
//   }
//
// A module exports one symbol, a struct of the functions it offers. Before the
// dynamic loader sees the file, it is read whole and must be a regular file
// with the digest this build recorded for it (app/module_digest.h): a module
// cut short, from another build, or something else in its place (a FIFO, a
// folder) is refused, never mapped or waited for. The file is looked for at a
// path relative to the folder of the running executable, as the kernel names
// it, so that a symbolic link to the program (a screensaver daemon's folder of
// hacks has one) finds the modules beside the program itself.
#pragma once

#include <string>
#include <type_traits>

#include "app/module_digest.h"

namespace kaleidoscope {

struct ModuleFile {
  const char* name;            // what the module holds, for messages: "window", "screensaver"
  const char* path;            // relative to the folder of the executable
  const char* symbol;          // the one symbol the module exports
  const ModuleDigest* digest;  // what this build made (app/module_digests.h)
};

// The symbol's address in the loaded module; null, with one line in `error` naming
// the file (quoted, as any outside text in a message) and what is wrong, when it is
// missing, is no regular file, is cut short, comes from another build (another digest,
// no such symbol) or does not load. A module is loaded once and kept until the program
// ends: asking again gives the same address. Throws std::bad_alloc, as an allocation
// does, when the file cannot be read or the module or a library it needs cannot be
// mapped for want of memory.
const void* LoadModuleSymbol(const ModuleFile& file, std::string& error);

// LoadModuleSymbol as the module's own struct.
template <typename Module>
const Module* LoadModule(const ModuleFile& file, std::string& error) {
  static_assert(std::is_standard_layout_v<Module>, "a module's struct is plain data");
  return static_cast<const Module*>(LoadModuleSymbol(file, error));
}

}  // namespace kaleidoscope
