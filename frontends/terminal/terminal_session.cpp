/*
 * Holds the terminal for as long as a session lives and notes size changes through a SIGWINCH
 * handler. The flag and the saved handler are process-wide, so sessions must not overlap.
 */
#include "frontends/terminal/terminal_session.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>

namespace kaleidoscope {

namespace {

constexpr char kEnter[] = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J";
constexpr char kLeave[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

// The handler does nothing but set this flag, which is all a signal handler may simply do.
volatile sig_atomic_t g_resized = 0;
struct sigaction g_previous_resize_action {};

void OnResize(int) { g_resized = 1; }

}  // namespace

TerminalSession::TerminalSession()
    : takeover_({.enter = {kEnter, sizeof kEnter - 1},
                 .leave = {kLeave, sizeof kLeave - 1},
                 .min_bytes = 0}) {
  struct sigaction action {};
  action.sa_handler = OnResize;
  sigemptyset(&action.sa_mask);
  sigaction(SIGWINCH, &action, &g_previous_resize_action);
  g_resized = 0;
}

TerminalSession::~TerminalSession() { sigaction(SIGWINCH, &g_previous_resize_action, nullptr); }

TerminalSize TerminalSession::Size() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return {};
  }
  return TerminalSize{size.ws_col, size.ws_row, size.ws_xpixel, size.ws_ypixel};
}

bool TerminalSession::TakeResized() {
  if (!g_resized) return false;
  // Several resizes before this call count as one; callers read Size() afterwards for the newest.
  g_resized = 0;
  return true;
}

}  // namespace kaleidoscope
