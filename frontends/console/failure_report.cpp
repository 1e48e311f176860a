#include "frontends/console/failure_report.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

namespace kaleidoscope {

namespace {

// Blocks until one keystroke, read raw so that any key counts.
void AwaitAnyKey() {
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  char bytes[16];
  while (read(STDIN_FILENO, bytes, sizeof bytes) < 0 && errno == EINTR) {
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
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
