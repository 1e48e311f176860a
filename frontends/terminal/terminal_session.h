// Takes the terminal over for drawing and gives it back however the program
// ends: the alternate screen, a hidden cursor, no line wrapping and, when
// standard input is a terminal, raw keys without echo or signals (so Ctrl+C
// is a key). Restores all of it on destruction, and also when the process is
// ended by a signal (SIGTERM, SIGHUP, SIGINT, SIGQUIT) or crashes.
//
//   {
//     TerminalSession session;             // standard output must be a terminal
//     if (TerminalSession::TakeResized()) Relayout(TerminalSession::Size());
//     session.WriteBeforeLeaving("\x1b[2J");  // say, what takes a picture away
//   }                                       // the terminal is as it was
#pragma once

#include <cstddef>
#include <string_view>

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

  // Bytes written first whenever the terminal is given back, by a signal too, such
  // as what removes a picture the terminal keeps apart from its text; at most
  // kMostBytesBeforeLeaving, longer ones are cut off there.
  void WriteBeforeLeaving(std::string_view bytes);
  static constexpr std::size_t kMostBytesBeforeLeaving = 256;

  // True once after each change of the terminal's size.
  static bool TakeResized();
};

}  // namespace kaleidoscope
