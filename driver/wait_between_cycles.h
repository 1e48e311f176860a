// The wait between wallpapers: until the rounded time of day is a multiple
// of 12 seconds, or until a key has been read into KeyText.
//
//   WaitBetweenCycles(runtime);
//   if (TextLength(KeyText) != 0) ExitWithCredits(runtime);
#pragma once

#include <cstdint>

#include "platform/runtime.h"
#include "platform/services/text.h"

namespace kaleidoscope {

// The last keystroke the wait read; empty until a key ends the program.
inline Text KeyText;

void WaitBetweenCycles(Runtime& runtime);

// The first reading after `hundredths` at which a mark's window opens (12k - 0.50 s,
// which rounds to the mark 12k), counted across midnight.
uint32_t NextMarkWindowOpening(uint32_t hundredths);

}  // namespace kaleidoscope
