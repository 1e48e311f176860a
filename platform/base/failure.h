// Run-time failures and the end of the program.
//
//   RaiseFailure(kIllegalFunctionCall);   // never returns
//   EndProgram(0);                        // never returns
//
// Both unwind to the front end's entry point as exceptions, so that every
// front end can restore its terminal or window on the way out and tests can
// watch the program end. Nothing in the core catches them.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace kaleidoscope {

inline constexpr std::string_view kIllegalFunctionCall = "Illegal function call";
inline constexpr std::string_view kOverflow = "Overflow";
inline constexpr std::string_view kDivisionByZero = "Division by zero";
inline constexpr std::string_view kOutOfStringSpace = "Out of string space";
// Reported when an allocation fails (std::bad_alloc), wherever it was.
inline constexpr std::string_view kOutOfMemory = "Out of memory";

// A failure inside a platform operation; what() is the message of the report.
class RuntimeFailure : public std::runtime_error {
 public:
  explicit RuntimeFailure(std::string_view message) : std::runtime_error(std::string(message)) {}
};

// The program has ended normally with this exit code.
struct ProgramExit {
  int exit_code;
};

// Ends the program through the failure report with `message`.
[[noreturn]] void RaiseFailure(std::string_view message);

// Ends the program with `exit_code` and no report.
[[noreturn]] void EndProgramWithCode(int exit_code);

}  // namespace kaleidoscope
