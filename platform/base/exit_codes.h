// The program's exit codes other than 0, wherever it ends: the command line's,
// the front ends' and the core's.
//
//   return kExitCodeUsage;     // a command line, or a use of an output, that cannot be
//   return kExitCodeFailure;   // after the failure report (RaiseFailure)
#pragma once

namespace kaleidoscope {

// A usage error: what was asked cannot be done as asked; the message says why.
inline constexpr int kExitCodeUsage = 2;

// The failure report of a run: "Illegal function call", "Out of memory" and the like.
inline constexpr int kExitCodeFailure = 255;

}  // namespace kaleidoscope
