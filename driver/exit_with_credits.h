// The program's single way out after a key: clear the screen, back to text
// mode, two credit lines, exit code 0.
//
//   ExitWithCredits(runtime);   // never returns
#pragma once

#include "platform/runtime.h"

namespace kaleidoscope {

[[noreturn]] void ExitWithCredits(Runtime& runtime);

}  // namespace kaleidoscope
