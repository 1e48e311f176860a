#include "frontends/console/terminal_takeover.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>

#include "frontends/console/signals_held.h"
#include "frontends/console/write_waiting.h"

namespace kaleidoscope {

namespace {

// Everything below is read by signal handlers, which use async-signal-safe calls only.
enum State : sig_atomic_t { kNone, kHeld, kStopped };
volatile sig_atomic_t g_state = kNone;
volatile sig_atomic_t g_continued = 0;
// Set when the stop's own handler has taken over again, so that the SIGCONT that
// continued it has nothing left to do.
volatile sig_atomic_t g_continue_done = 0;
const char* g_enter = nullptr;
std::size_t g_enter_size = 0;
const char* g_leave = nullptr;
std::size_t g_leave_size = 0;
bool g_raw_input = false;
termios g_saved_input{};
termios g_raw{};
char g_before_leaving[TerminalTakeover::kMostBytesBeforeLeaving];
volatile std::size_t g_before_leaving_size = 0;

// Signals the handlers below take, and what was there before.
std::array<struct sigaction, NSIG> g_previous{};
std::array<bool, NSIG> g_installed{};

// Room for a handler when the fault was running out of stack.
alignas(16) char g_signal_stack[64 * 1024];

// The signals whose default action only ignores, stops or continues the process, and
// the two that cannot be caught; every other signal ends it.
bool EndsTheProcess(int signal_number) {
  switch (signal_number) {
    case SIGKILL:
    case SIGSTOP:
    case SIGCHLD:
    case SIGCONT:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGURG:
    case SIGWINCH:
      return false;
    default:
      return true;
  }
}

bool Handled(int signal_number) {
  return EndsTheProcess(signal_number) || signal_number == SIGTSTP || signal_number == SIGCONT;
}

// A terminal that is slow to read is waited for; one that takes nothing for
// kTerminalStall_ms gets nothing more. False then, or when the write fails.
bool WriteAll(const char* bytes, std::size_t size) {
  return WriteWaiting(STDOUT_FILENO, bytes, size, kTerminalStall_ms);
}

// False when the terminal has hung up, or when another job has it in the foreground
// (the shell, after this one stopped): then it is not ours to write to.
bool TerminalIsOurs() {
  termios modes{};
  if (tcgetattr(STDOUT_FILENO, &modes) != 0) return false;
  const pid_t foreground = tcgetpgrp(STDOUT_FILENO);
  return foreground < 0 || foreground == getpgrp();
}

// Undoes the takeover if it is in force, and moves to `next`.
void GiveBack(State next) {
  if (g_state != kHeld) {
    if (next == kNone) g_state = kNone;
    return;
  }
  g_state = next;
  if (!TerminalIsOurs()) return;
  if (WriteAll(g_before_leaving, g_before_leaving_size)) WriteAll(g_leave, g_leave_size);
  if (g_raw_input) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_input);
}

// Sets the modes of the takeover; false if the terminal is gone. Setting a terminal's
// modes from a background job raises SIGTTOU, whose default action stops the job right
// here until it is in the foreground again: with redirected input the output's own
// modes are set again for that alone, so that no job draws over the shell.
bool SetTakeoverModes() {
  termios output_modes{};
  if (tcgetattr(STDOUT_FILENO, &output_modes) != 0) return false;
  if (g_raw_input) {
    tcsetattr(STDIN_FILENO, TCSANOW, &g_raw);
  } else {
    tcsetattr(STDOUT_FILENO, TCSANOW, &output_modes);
  }
  return true;
}

// After a stop.
void TakeOverAgain() {
  if (!SetTakeoverModes()) {
    g_state = kNone;  // the terminal is gone
    return;
  }
  WriteAll(g_enter, g_enter_size);
  g_continued = 1;
  g_state = kHeld;
}

sigset_t HandledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (Handled(signal_number)) sigaddset(&set, signal_number);
  }
  return set;
}

void SetAction(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_ONSTACK;
  action.sa_mask = HandledSignals();
  sigaction(signal_number, &action, nullptr);
}

// Takes the signal's default action now, as if no handler had been installed.
void TakeDefaultAction(int signal_number) {
  SetAction(signal_number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);
}

void OnEndingSignal(int signal_number) {
  GiveBack(kNone);
  TakeDefaultAction(signal_number);
  _exit(128 + signal_number);  // not reached: the default action ended the process
}

void OnStop(int) {
  const int saved_errno = errno;
  const bool was_held = g_state == kHeld;
  GiveBack(kStopped);
  TakeDefaultAction(SIGTSTP);  // the process stops here
  SetAction(SIGTSTP, OnStop);
  // Continued (or never stopped, in an orphaned process group): take over before the
  // program writes again. The SIGCONT handler, blocked meanwhile, then runs for nothing.
  if (was_held && g_state == kStopped) {
    TakeOverAgain();
    sigset_t pending;
    sigpending(&pending);
    g_continue_done = sigismember(&pending, SIGCONT) == 1 ? 1 : 0;
  }
  errno = saved_errno;
}

// Also after SIGSTOP, which cannot be caught: the shell may have reset the modes meanwhile.
void OnContinue(int) {
  const int saved_errno = errno;
  if (g_continue_done) {
    g_continue_done = 0;
  } else if (g_state != kNone) {
    TakeOverAgain();
  }
  errno = saved_errno;
}

void InstallHandlers() {
  stack_t stack{};
  stack.ss_sp = g_signal_stack;
  stack.ss_size = sizeof g_signal_stack;
  sigaltstack(&stack, nullptr);
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    const auto slot = static_cast<std::size_t>(signal_number);
    g_installed[slot] = false;
    if (!Handled(signal_number)) continue;
    struct sigaction& previous = g_previous[slot];
    // Some numbers are the C library's own; those refuse to be looked at.
    if (sigaction(signal_number, nullptr, &previous) != 0) continue;
    // A signal the program was started to ignore stays ignored.
    if (previous.sa_handler == SIG_IGN) continue;
    void (*handler)(int) = OnEndingSignal;
    if (signal_number == SIGTSTP) handler = OnStop;
    if (signal_number == SIGCONT) handler = OnContinue;
    SetAction(signal_number, handler);
    g_installed[slot] = true;
  }
}

void RestoreHandlers() {
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    const auto slot = static_cast<std::size_t>(signal_number);
    if (g_installed[slot]) sigaction(signal_number, &g_previous[slot], nullptr);
    g_installed[slot] = false;
  }
}

}  // namespace

TerminalTakeover::TerminalTakeover(const TakeoverModes& modes) {
  const SignalsHeld held(HandledSignals());
  g_enter = modes.enter.data();
  g_enter_size = modes.enter.size();
  g_leave = modes.leave.data();
  g_leave_size = modes.leave.size();
  g_raw_input = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &g_saved_input) == 0;
  if (g_raw_input) {
    g_raw = g_saved_input;
    g_raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    g_raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    g_raw.c_cc[VMIN] = modes.min_bytes;
    g_raw.c_cc[VTIME] = 0;
  }
  InstallHandlers();
  g_before_leaving_size = 0;
  g_continued = 0;
  g_continue_done = 0;
  g_state = kHeld;
  // Started in the background, the job stops here (SIGTTOU) until it is brought forward.
  SetTakeoverModes();
  WriteAll(g_enter, g_enter_size);
}

TerminalTakeover::~TerminalTakeover() {
  const SignalsHeld held(HandledSignals());
  GiveBack(kNone);
  RestoreHandlers();
}

void TerminalTakeover::WriteBeforeLeaving(std::string_view bytes) {
  // A signal arriving meanwhile writes nothing of a half-copied text.
  g_before_leaving_size = 0;
  const std::size_t size = std::min(bytes.size(), sizeof g_before_leaving);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(g_before_leaving, bytes.data(), size);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_before_leaving_size = size;
}

void TerminalTakeover::Abandon() { g_state = kNone; }

void TerminalTakeover::GiveBackNow() { GiveBack(kNone); }

bool TerminalTakeover::TakeContinued() {
  if (!g_continued) return false;
  g_continued = 0;
  return true;
}

}  // namespace kaleidoscope
