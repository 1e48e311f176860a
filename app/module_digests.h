// The digests of the front ends' modules that this build made, taken when they
// were linked (app/module_digest_tool.cpp) and compiled into the executable:
// the loader accepts a module file only with its own build's digest.
//
//   constexpr ModuleFile kWindow{.name = "window", .path = KALEIDOSCOPE_WINDOW_MODULE,
//                                .symbol = kWindowModuleSymbol, .digest = &kWindowModuleDigest};
//
// Each is defined only in a build that makes its module.
#pragma once

#include "app/module_digest.h"

namespace kaleidoscope {

extern const ModuleDigest kWindowModuleDigest;
extern const ModuleDigest kSaverModuleDigest;
extern const ModuleDigest kWaylandModuleDigest;

}  // namespace kaleidoscope
