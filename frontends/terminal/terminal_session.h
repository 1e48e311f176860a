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
//     if (TerminalSession::TakeContinued()) RedrawEverything();
//     session.WriteBeforeLeaving("\x1b[2J");  // say, what takes a picture away
//   }                                       // the terminal is as it was
#pragma once

#include <cstddef>
#include <string_view>

#include "frontends/console/terminal_takeover.h"

namespace kaleidoscope {

struct TerminalSize {
  int columns = 80;
  int rows = 24;
  int width_px = 0;  // the text area in pixels; 0 when the terminal does not tell
  int height_px = 0;
};

class TerminalSession {
 public:
  TerminalSession();
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // The size of the terminal on standard output; 80 x 24 if it cannot be told.
  static TerminalSize Size();

  // Bytes written first whenever the terminal is given back, by a signal or a stop too,
  // such as what removes a picture the terminal keeps apart from its text; at most
  // kMostBytesBeforeLeaving, longer ones are cut off there.
  void WriteBeforeLeaving(std::string_view bytes) { TerminalTakeover::WriteBeforeLeaving(bytes); }
  static constexpr std::size_t kMostBytesBeforeLeaving = TerminalTakeover::kMostBytesBeforeLeaving;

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
