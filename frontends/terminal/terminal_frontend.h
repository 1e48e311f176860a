// The terminal front end: the screen drawn with coloured half blocks in the
// terminal on standard output, keys from standard input, and the real clock.
//
//   TerminalFrontend frontend({.start_hundredths = std::nullopt});
//   return RunProgram(frontend);
//
// When standard input is not a terminal, every key poll takes one byte of it,
// and the program ends with exit code 0 once it is used up, or with exit code 1
// and the error on standard error when it cannot be read. When the terminal
// goes away (a hang-up the program was started to ignore) the program ends with
// exit code 129, as a hang-up would end it, and writes nothing more. After a
// stop and continue every cell is drawn anew. The picture is redrawn at the key
// polls and in the wait, at most 30 times a second, and only the cells that
// changed are sent.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "frontends/realtime/present_pacer.h"
#include "frontends/realtime/real_clock.h"
#include "frontends/terminal/cell_painter.h"
#include "frontends/terminal/terminal_colour.h"
#include "frontends/terminal/terminal_picture.h"
#include "frontends/terminal/terminal_session.h"
#include "platform/frontend/frontend.h"

namespace kaleidoscope {

struct TerminalSettings {
  std::optional<uint32_t> start_hundredths;  // the clock's first reading; nullopt: local time
  // Begins the line on standard error that says why the terminal cannot show the picture.
  std::string unavailable_prefix = "kaleidoscope: ";
};

class TerminalFrontend : public Frontend {
 public:
  explicit TerminalFrontend(TerminalSettings settings);

  // Why the terminal that TERM names cannot show the picture ("TERM=dumb"); nullopt if
  // it can. Says nothing of standard output.
  static std::optional<std::string> TerminalTypeProblem();

  // False, with the reason on standard error, unless standard output is a terminal
  // that can show the picture.
  bool OpenGraphics(const Screen& screen, const Palette& palette) override;
  void OpenText() override;
  void ShowTextLine(std::string_view cp866) override;
  KeyBytes PollKey() override;
  uint32_t ClockHundredths() override { return clock_.Hundredths(); }
  void AwaitUntil(uint32_t hundredths) override;
  void ReportFailure(std::string_view message) override;

 private:
  void PresentIfDue();
  void ReadTerminalKeys();
  KeyBytes ReadRedirectedByte();
  [[noreturn]] void EndAfterReadError(int error);
  [[noreturn]] void EndAfterHangUp();

  TerminalSettings settings_;
  RealClock clock_;
  const bool input_is_terminal_;
  const ColourMode colour_mode_;
  std::optional<TerminalSession> session_;
  const Screen* screen_ = nullptr;
  const Palette* palette_ = nullptr;
  PresentPacer pacer_;
  TerminalLayout layout_;
  CellPainter painter_;
  bool redraw_ = true;
  std::vector<Rgb24> picture_;
  std::string output_;
  std::vector<KeyBytes> parsed_;
  std::deque<KeyBytes> keys_;
};

}  // namespace kaleidoscope
