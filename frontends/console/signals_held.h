// Holds signals off for a scope: one that comes meanwhile waits, pending, and
// is delivered when the scope ends, so that no handler sees half a change.
//
//   sigset_t ending;
//   sigemptyset(&ending);
//   sigaddset(&ending, SIGTERM);
//   {
//     const SignalsHeld held(ending);
//     ...   // a SIGTERM waits until here
//   }
//
// The signal mask is the calling thread's, as sigprocmask sets it.
#pragma once

#include <signal.h>

namespace kaleidoscope {

class SignalsHeld {
 public:
  explicit SignalsHeld(const sigset_t& signals) { sigprocmask(SIG_BLOCK, &signals, &previous_); }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace kaleidoscope
