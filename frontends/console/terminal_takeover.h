// The program's hold on the terminal it runs in: the modes it sets and the
// escape sequences that undo what it wrote, given back however the process
// ends or stops. Shared by the front ends that change a terminal: the
// terminal's drawing session, and the failure report's wait for a key.
//
//   {
//     TerminalTakeover takeover({.enter = "\x1b[?25l", .leave = "\x1b[?25h", .min_bytes = 0});
//     ...                                   // standard input raw, if it is a terminal
//     if (TerminalTakeover::TakeContinued()) RedrawEverything();
//   }                                       // the terminal is as it was
//
// Every signal whose default action ends the process (TERM, HUP, INT, QUIT,
// SEGV, ABRT, BUS, FPE, ILL, TRAP, SYS, XCPU, XFSZ, USR1, USR2, ALRM, VTALRM,
// PROF, PIPE, IO, PWR, STKFLT and the real-time ones) gives the terminal back
// with async-signal-safe calls only (the saved modes, the fixed `leave` bytes
// written with write, waiting for a terminal slow to take them but not for
// one that takes nothing for kTerminalStall_ms), then ends the process by
// that same signal, so its exit status still tells which. A signal the program was started to
// ignore stays ignored. SIGTSTP gives the terminal back and stops; SIGCONT takes it over again (raw
// modes, `enter`) and TakeContinued() then says everything must be drawn anew. A job continued in
// the background is stopped by SIGTTOU when it takes the terminal over, as any job would be.
// Nothing is written to a terminal that is gone or that belongs to another job at that moment.
//
// One takeover at a time.
#pragma once

#include <cstddef>
#include <string_view>

namespace kaleidoscope {

struct TakeoverModes {
  std::string_view enter;  // written to standard output when taking over and after a stop
  std::string_view leave;  // written to standard output when giving the terminal back
  // When standard input is a terminal it is made raw: no echo, no line editing, no
  // signal keys (Ctrl+C is a byte), and a read returns once this many bytes came.
  unsigned char min_bytes = 0;
};

class TerminalTakeover {
 public:
  // `modes.enter` and `modes.leave` must outlive the takeover.
  explicit TerminalTakeover(const TakeoverModes& modes);
  ~TerminalTakeover();
  TerminalTakeover(const TerminalTakeover&) = delete;
  TerminalTakeover& operator=(const TerminalTakeover&) = delete;

  // Bytes written first whenever the terminal is given back, by a signal or a stop too,
  // such as what removes a picture the terminal keeps apart from its text; at most
  // kMostBytesBeforeLeaving, longer ones are cut off there.
  static void WriteBeforeLeaving(std::string_view bytes);
  static constexpr std::size_t kMostBytesBeforeLeaving = 256;

  // The terminal has gone away (a hang-up): from now on nothing is written to it and
  // its modes are left alone, also when the takeover ends.
  static void Abandon();

  // True once after each continue from a stop: the screen was cleared.
  static bool TakeContinued();

  // Gives the terminal back at once, if a takeover holds it, for an ending that cannot
  // unwind to the takeover's destructor. Async-signal-safe.
  static void GiveBackNow();
};

}  // namespace kaleidoscope
