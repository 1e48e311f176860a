// Run-time failures and the end of the program.
//
//   RaiseFailure(kIllegalFunctionCall);   // never returns
//   EndProgramWithCode(0);                // never returns
//
// The build links one way of ending (kaleidoscope_program_end). Natively
// both throw, RuntimeFailure and ProgramExit, and RunProgram is the one place
// in the program that catches them: it has the front end report a failure
// and returns the exit code, so every front end restores its terminal or
// window as the stack unwinds, and tests can watch the program end. The
// browser build has no exceptions: its own program end reports, tells the
// page the exit code and stops the runtime where it stands, without
// unwinding.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/base/exit_codes.h"

namespace kaleidoscope {

inline constexpr std::string_view kIllegalFunctionCall = "Illegal function call";
inline constexpr std::string_view kOverflow = "Overflow";
inline constexpr std::string_view kDivisionByZero = "Division by zero";
inline constexpr std::string_view kOutOfStringSpace = "Out of string space";
// Reported when an allocation fails (std::bad_alloc), wherever it was.
inline constexpr std::string_view kOutOfMemory = "Out of memory";
// Reported when one part of the program breaks a promise its callee states:
// a fault of the program, ended plainly rather than left to run on undefined.
inline constexpr std::string_view kInternalError = "Internal error";

// A failure inside a platform operation; what() is the message of the report.
class RuntimeFailure : public std::runtime_error {
 public:
  explicit RuntimeFailure(std::string_view message) : std::runtime_error(std::string(message)) {}
};

// The program has ended normally with this exit code.
struct ProgramExit {
  int exit_code;
};

// Ends the program with kExitCodeFailure after the front end has reported `message`.
[[noreturn]] void RaiseFailure(std::string_view message);

// Ends the program with `exit_code` and no report.
[[noreturn]] void EndProgramWithCode(int exit_code);

}  // namespace kaleidoscope
