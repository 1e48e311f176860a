#include "frontends/terminal/terminal_session.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace kaleidoscope {

namespace {

constexpr char kEnter[] = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J";
constexpr char kLeave[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

constexpr std::array<int, 6> kEndingSignals{SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT};

// What the signal handlers need; only async-signal-safe calls touch it there.
volatile sig_atomic_t g_active = 0;
volatile sig_atomic_t g_resized = 0;
bool g_raw_input = false;
termios g_saved_input{};
char g_before_leaving[TerminalSession::kMostBytesBeforeLeaving];
volatile std::size_t g_before_leaving_size = 0;

void WriteAll(const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(STDOUT_FILENO, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

void RestoreTerminal() {
  if (!g_active) return;
  g_active = 0;
  WriteAll(g_before_leaving, g_before_leaving_size);
  WriteAll(kLeave, sizeof kLeave - 1);
  if (g_raw_input) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_input);
}

void OnEndingSignal(int signal_number) {
  const int saved_errno = errno;
  RestoreTerminal();
  errno = saved_errno;
  // The handler was installed with SA_RESETHAND: this ends the process as the signal would have.
  raise(signal_number);
}

void OnResize(int) { g_resized = 1; }

std::array<struct sigaction, kEndingSignals.size()> g_previous_actions{};
struct sigaction g_previous_resize_action {};

void Install(int signal_number, void (*handler)(int), int flags, struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, previous);
}

}  // namespace

TerminalSession::TerminalSession() {
  g_raw_input = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &g_saved_input) == 0;
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    Install(kEndingSignals[i], OnEndingSignal, SA_RESETHAND, &g_previous_actions[i]);
    // A signal the program was started to ignore stays ignored.
    if (g_previous_actions[i].sa_handler == SIG_IGN) {
      sigaction(kEndingSignals[i], &g_previous_actions[i], nullptr);
    }
  }
  Install(SIGWINCH, OnResize, 0, &g_previous_resize_action);
  if (g_raw_input) {
    termios raw = g_saved_input;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  g_resized = 0;
  g_before_leaving_size = 0;
  g_active = 1;
  WriteAll(kEnter, sizeof kEnter - 1);
}

TerminalSession::~TerminalSession() {
  RestoreTerminal();
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    sigaction(kEndingSignals[i], &g_previous_actions[i], nullptr);
  }
  sigaction(SIGWINCH, &g_previous_resize_action, nullptr);
}

TerminalSize TerminalSession::Size() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return {};
  }
  return TerminalSize{size.ws_col, size.ws_row, size.ws_xpixel, size.ws_ypixel};
}

void TerminalSession::WriteBeforeLeaving(std::string_view bytes) {
  // A signal arriving meanwhile writes nothing of a half-copied text.
  g_before_leaving_size = 0;
  const std::size_t size = std::min(bytes.size(), sizeof g_before_leaving);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(g_before_leaving, bytes.data(), size);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_before_leaving_size = size;
}

bool TerminalSession::TakeResized() {
  if (!g_resized) return false;
  g_resized = 0;
  return true;
}

}  // namespace kaleidoscope
