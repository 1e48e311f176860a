// Front ends kept in modules of their own, loaded the first time one is
// wanted, so that the libraries they need (SDL2 for the window, Xlib for the
// screensaver, and what those pull in) are loaded with them and never by a
// run that does not use them.
//
//   constexpr ModuleFile kWindow{.name = "window", .path = KALEIDOSCOPE_WINDOW_MODULE,
//                                .symbol = kWindowModuleSymbol, .abi = kWindowModuleAbi};
//   std::string error;
//   if (const auto* module = LoadModule<WindowModule>(kWindow, error)) {
//     Frontend* frontend = module->create(settings);
//     ...
//   } else {
//     std::cerr << "kaleidoscope: cannot open a window: " << error << '\n';
//   }
//
// A module exports one symbol: a struct whose first member is the uint32_t ABI
// number of the build that made it. The file is looked for at a path relative
// to the folder of the running executable, as the kernel names it, so that a
// symbolic link to the program (a screensaver daemon's folder of hacks has
// one) finds the modules beside the program itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace kaleidoscope {

struct ModuleFile {
  const char* name;    // what the module holds, for messages: "window", "screensaver"
  const char* path;    // relative to the folder of the executable
  const char* symbol;  // the one symbol the module exports
  uint32_t abi;        // the ABI number this build expects to find first in it
};

// The symbol's address in the loaded module; null, with one line in `error`
// naming the file and what is wrong, when it is missing, does not load, or
// comes from another build (no such symbol, another ABI number). A module is
// loaded once and kept until the program ends: asking again gives the same
// address. Throws std::bad_alloc, as an allocation does, when the module or a
// library it needs cannot be mapped for want of memory.
const void* LoadModuleSymbol(const ModuleFile& file, std::string& error);

// LoadModuleSymbol as the module's own struct.
template <typename Module>
const Module* LoadModule(const ModuleFile& file, std::string& error) {
  static_assert(std::is_standard_layout_v<Module> && offsetof(Module, abi) == 0 &&
                    std::is_same_v<decltype(Module::abi), uint32_t>,
                "a module's struct begins with its uint32_t ABI number");
  return static_cast<const Module*>(LoadModuleSymbol(file, error));
}

}  // namespace kaleidoscope
