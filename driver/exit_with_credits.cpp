/*
 * Ends a run in text mode; control leaves through EndProgram, which must not return to this
 * [[noreturn]] function.
 */
#include "driver/exit_with_credits.h"

#include "driver/credits.h"

namespace kaleidoscope {

void ExitWithCredits(Runtime& runtime) {
  runtime.graphics.ClearScreen();
  runtime.graphics.SetScreenMode(0);
  runtime.services.PrintLine(kCreditLine1);
  runtime.services.PrintLine(kCreditLine2);
  runtime.services.EndProgram();
}

}  // namespace kaleidoscope
