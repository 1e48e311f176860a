#include "frontends/console/quiet_termination.h"

#include <unistd.h>

#include <csignal>

namespace kaleidoscope {

namespace {

// _exit is safe in a signal handler, and nothing is buffered that must be written.
void EndAtOnce(int) { _exit(0); }

}  // namespace

void EndQuietlyOnTermination() {
  struct sigaction action {};
  action.sa_handler = EndAtOnce;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  action.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &action, nullptr);
}

}  // namespace kaleidoscope
