#include "frontends/headless/temporary_files.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "frontends/console/signals_held.h"

namespace kaleidoscope {

namespace {

// A signal handler may touch only what is ready before the signal comes: fixed
// buffers, each marked in use once its name is complete.
constexpr int kSlots = 8;
char slot_names[kSlots][PATH_MAX];
volatile sig_atomic_t slot_used[kSlots];

// Every signal whose default action ends the process, SIGKILL and SIGSTOP aside. SIGPIPE
// is left out: a reader that goes away is a write error, reported as such.
constexpr std::array kEndingSignals = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT,
                                       SIGBUS,  SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2,   SIGALRM,
                                       SIGTERM, SIGXCPU, SIGXFSZ, SIGSYS,  SIGVTALRM, SIGPROF};

void RemoveTemporariesAndEnd(int signal) {
  const int saved_errno = errno;
  for (int i = 0; i < kSlots; ++i) {
    if (slot_used[i]) unlink(slot_names[i]);
  }
  errno = saved_errno;
  // SA_RESETHAND has restored the default action; the signal, blocked while the handler
  // runs, takes it as soon as the handler returns (a fault recurs and takes it too).
  raise(signal);
}

void InstallHandlersOnce() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int signal : kEndingSignals) {
    struct sigaction current {};
    // A signal the program was started with ignored (nohup) stays ignored.
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = RemoveTemporariesAndEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(signal, &action, nullptr);
  }
}

sigset_t EndingSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kEndingSignals) sigaddset(&set, signal);
  return set;
}

}  // namespace

int CreateTemporaryFile(std::string& name, int& slot) {
  InstallHandlersOnce();
  if (name.size() >= PATH_MAX) {
    errno = ENAMETOOLONG;
    return -1;
  }
  // No file is created without being registered.
  const SignalsHeld held(EndingSignalSet());
  slot = -1;
  for (int i = 0; i < kSlots && slot < 0; ++i) {
    if (!slot_used[i]) slot = i;
  }
  if (slot < 0) {
    errno = EMFILE;
    return -1;
  }
  std::memcpy(slot_names[slot], name.c_str(), name.size() + 1);
  const int descriptor = mkostemp(slot_names[slot], O_CLOEXEC);
  if (descriptor < 0) {
    slot = -1;
    return -1;
  }
  name.assign(slot_names[slot]);
  slot_used[slot] = 1;
  return descriptor;
}

void ForgetTemporaryFile(int slot) {
  if (slot >= 0 && slot < kSlots) slot_used[slot] = 0;
}

}  // namespace kaleidoscope
