// Takes the terminal over for drawing and gives it back however the program
// ends: the alternate screen, a hidden cursor, no line wrapping and, when
// standard input is a terminal, raw keys without echo or signals (so Ctrl+C
// is a key). Every signal that ends the process gives it back first; a stop
// (SIGTSTP) gives it back until the program is continued, which takes it
// over again with a cleared screen (see frontends/console/terminal_takeover.h).
//
//   {
//     TerminalSession session;             // standard output must be a terminal
//     if (TerminalSession::TakeResized()) Relayout(TerminalSession::Size());
//     if (TerminalSession::TakeContinued()) RedrawEveryCell();
//   }                                       // the terminal is as it was
#pragma once

#include "frontends/console/terminal_takeover.h"

namespace kaleidoscope {

struct TerminalSize {
  int columns = 80;
  int rows = 24;
};

class TerminalSession {
 public:
  TerminalSession();
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // The size of the terminal on standard output; 80 x 24 if it cannot be told.
  static TerminalSize Size();

  // True once after each change of the terminal's size.
  static bool TakeResized();

  // True once after each continue from a stop: the screen is blank and may have a new size.
  static bool TakeContinued() { return TerminalTakeover::TakeContinued(); }

  // After a hang-up: the terminal is gone, and nothing more is written to it.
  void Abandon() { TerminalTakeover::Abandon(); }

 private:
  TerminalTakeover takeover_;
};

}  // namespace kaleidoscope
