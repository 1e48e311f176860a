// Descriptors 0, 1 and 2 kept taken, so that no file the program opens is ever
// given one of their numbers.
//
//   const ClosedAtStart closed = FillClosedStandardDescriptors();   // first thing in main
//   ...
//   if (closed[STDOUT_FILENO]) ...;   // "-" cannot be written: standard output is closed
//
// A program started with standard output closed (`>&-`) would otherwise hand
// number 1 to the next file it opens, and whatever it writes to standard
// output would land in that file (an export's temporary file, the X
// connection). Each closed one is opened on /dev/null, in the direction it is
// never used in (standard input for writing, the outputs for reading), so that
// reading or writing it still fails as on a closed descriptor ("Bad file
// descriptor") and the program's messages about it stay what they were.
#pragma once

#include <array>

namespace kaleidoscope {

// Whether descriptor 0, 1 and 2 was closed when the program started.
using ClosedAtStart = std::array<bool, 3>;

// Opens /dev/null on each of descriptors 0 to 2 that is closed; what was closed.
// Never fails: a descriptor that cannot be filled stays closed.
ClosedAtStart FillClosedStandardDescriptors();

}  // namespace kaleidoscope
