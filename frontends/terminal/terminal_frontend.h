// The terminal front end: the screen drawn with coloured half blocks in the
// terminal on standard output, keys from standard input, and the real clock.
//
//   TerminalFrontend frontend({.start_hundredths = std::nullopt});
//   return RunProgram(frontend);
//
// When standard input is not a terminal, every key poll takes one byte of it,
// and the program ends with exit code 0 once it is used up. The picture is
// redrawn at the key polls and in the wait, at most 30 times a second, and only
// the cells that changed are sent.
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
#include "frontends/picture/terminal_picture.h"
#include "frontends/terminal/terminal_session.h"
#include "platform/frontend/frontend.h"

namespace kaleidoscope {

struct TerminalSettings {
  std::optional<uint32_t> start_hundredths;  // the clock's first reading; nullopt: local time
  // The line on standard error when standard output is not a terminal.
  std::string unavailable_reason = "kaleidoscope: standard output is not a terminal";
};

class TerminalFrontend : public Frontend {
 public:
  explicit TerminalFrontend(TerminalSettings settings);

  // False, with settings.unavailable_reason on standard error, unless standard output
  // is a terminal.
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
