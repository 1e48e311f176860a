/*
 * Failures and program end leave as exceptions, so callers' locals unwind.
 */
#include "platform/base/failure.h"

namespace kaleidoscope {

void RaiseFailure(std::string_view message) { throw RuntimeFailure(message); }

void EndProgramWithCode(int exit_code) { throw ProgramExit{exit_code}; }

}  // namespace kaleidoscope
