// The program's exit codes other than 0, wherever it ends: the command line's,
// the front ends' and the core's. (A hang-up ends it as the shell counts a signal,
// 128 + SIGHUP.)
//
//   return kExitCodeUsage;       // a command line, or a use of an output, that cannot be
//   return kExitCodeFailure;     // after the failure report (RaiseFailure)
//   return kExitCodeCannotGoOn;  // the output cannot be written
#pragma once

namespace kaleidoscope {

// A usage error: what was asked cannot be done as asked; the message says why.
inline constexpr int kExitCodeUsage = 2;

// The run cannot go on for want of what is outside it: the display went away, the
// output cannot be written, the terminal cannot be read. The message says which.
inline constexpr int kExitCodeCannotGoOn = 1;

// The failure report of a run: "Illegal function call", "Out of memory" and the like.
inline constexpr int kExitCodeFailure = 255;

}  // namespace kaleidoscope
