// The wait between wallpapers: until the rounded time of day is a multiple
// of 12 seconds, or until a key has been read into KeyText.
//
//   WaitBetweenCycles(runtime);
//   if (TextLength(KeyText) != 0) ExitWithCredits(runtime);
#pragma once

#include "platform/runtime.h"
#include "platform/services/text.h"

namespace kaleidoscope {

// The last keystroke the wait read; empty until a key ends the program.
inline Text KeyText;

void WaitBetweenCycles(Runtime& runtime);

}  // namespace kaleidoscope
