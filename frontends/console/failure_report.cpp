#include "frontends/console/failure_report.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "frontends/console/terminal_takeover.h"
#include "frontends/console/write_waiting.h"

namespace kaleidoscope {

namespace {

// Standard error may be a terminal left non-blocking and slow to read; nothing here
// allocates, for the report of memory that ran out comes this way too.
void WriteToStandardError(std::string_view text) {
  WriteWaiting(STDERR_FILENO, text.data(), text.size(), kTerminalStall_ms);
}

// Blocks until one keystroke, read raw so that any key counts; a terminal left
// non-blocking is waited for with poll. A hang-up reads as the end of the input and ends
// the wait as well.
void AwaitAnyKey() {
  const TerminalTakeover takeover({.enter = {}, .leave = {}, .min_bytes = 1});
  char bytes[16];
  for (;;) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, -1) < 0 && errno != EINTR) return;
    if (read(STDIN_FILENO, bytes, sizeof bytes) >= 0) return;
    if (errno != EINTR && errno != EAGAIN) return;
  }
}

}  // namespace

void ReportFailureToUser(std::string_view message) {
  std::cout << std::flush;
  std::cerr << std::flush;
  WriteToStandardError("\n");
  WriteToStandardError(message);
  WriteToStandardError("\n");
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return;
  WriteToStandardError("Press any key to return to system");
  AwaitAnyKey();
  WriteToStandardError("\n");
}

}  // namespace kaleidoscope
