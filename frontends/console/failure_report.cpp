#include "frontends/console/failure_report.h"

#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "frontends/console/terminal_takeover.h"

namespace kaleidoscope {

namespace {

// Blocks until one keystroke, read raw so that any key counts. A hang-up reads as the
// end of the input and ends the wait as well.
void AwaitAnyKey() {
  const TerminalTakeover takeover({.enter = {}, .leave = {}, .min_bytes = 1});
  char bytes[16];
  while (read(STDIN_FILENO, bytes, sizeof bytes) < 0 && errno == EINTR) {
  }
}

}  // namespace

void ReportFailureToUser(std::string_view message) {
  std::cout << std::flush;
  std::cerr << '\n' << message << '\n' << std::flush;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return;
  std::cerr << "Press any key to return to system" << std::flush;
  AwaitAnyKey();
  std::cerr << '\n' << std::flush;
}

}  // namespace kaleidoscope
