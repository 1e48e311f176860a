// The terminal front end: the screen drawn in the terminal on standard output,
// as the exact picture where the terminal shows images (kitty graphics, sixel,
// iTerm2's inline images) and in coloured half blocks elsewhere; keys from
// standard input, and the real clock.
//
//   TerminalFrontend frontend({.start_hundredths = std::nullopt});
//   return RunProgram(frontend);
//
// With --graphics auto the terminal is asked at start-up which pictures it
// shows (graphics_detection.h); no answer within 200 ms means half blocks.
// Keys typed meanwhile are keys, in order, and answers that come late never
// are (terminal_replies.h). When standard input is not a terminal nothing is
// asked, every key poll takes one byte of it, and the program ends with exit
// code 0 once it is used up, or with exit code 1 and the error on standard
// error when it cannot be read. When the terminal goes away (a hang-up the
// program was started to ignore) the program ends with exit code 129, as a
// hang-up would end it, and writes nothing more. After a stop and continue the
// whole picture is drawn anew. The picture is redrawn at the key polls and in
// the wait, at most 30 times a second: an image as a whole, half blocks only
// where cells changed. A terminal slow to read is waited for, also one left
// non-blocking (write_waiting.h); one that takes nothing for two seconds loses
// the rest of a frame, whose sequence is then ended so that nothing after it
// is swallowed, and gets the next one whole.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "frontends/picture/terminal_picture.h"
#include "frontends/realtime/present_pacer.h"
#include "frontends/realtime/real_clock.h"
#include "frontends/terminal/cell_painter.h"
#include "frontends/terminal/graphics_detection.h"
#include "frontends/terminal/image_painter.h"
#include "frontends/terminal/terminal_colour.h"
#include "frontends/terminal/terminal_replies.h"
#include "frontends/terminal/terminal_session.h"
#include "platform/frontend/frontend.h"

namespace kaleidoscope {

struct TerminalSettings {
  std::optional<uint32_t> start_hundredths;  // the clock's first reading; nullopt: local time
  TerminalGraphics graphics = TerminalGraphics::kAuto;  // --graphics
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
  void OpenText(const TextScreen&) override;
  void ShowTextLine(std::string_view cp866) override;
  KeyBytes PollKey() override;
  uint32_t ClockHundredths() override { return clock_.Hundredths(); }
  void AwaitUntil(uint32_t hundredths) override;
  void ReportFailure(std::string_view message) override;

 private:
  void StartGraphics();
  void Relayout();
  void PresentIfDue();
  // Writes to the terminal, waiting for it as long as it takes bytes. One that went away
  // ends the program as a hang-up would; one that takes nothing for kTerminalStall_ms, or
  // refuses the bytes, loses the rest of them: the sequence they cut off is ended, and the
  // next frame is drawn whole.
  void WriteToTerminal(std::string_view bytes);
  void ReadTerminalKeys();
  void ReadAvailableKeys();
  void ExpireKeptBytes();
  void TakeKeys(std::string_view bytes);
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
  TerminalGraphics graphics_ = TerminalGraphics::kBlocks;  // what the terminal is sent
  bool through_tmux_ = false;
  ReplyScanner replies_;
  bool awaiting_replies_ = false;  // queried, and the device attributes have not come
  // After a resize, pictures wait for the answers until then.
  std::optional<std::chrono::steady_clock::time_point> hold_images_until_;
  std::string not_replies_;
  std::optional<ImagePainter> image_painter_;
  int image_scale_ = 0;  // 0: half blocks, the terminal too small for the exact picture
  TerminalLayout layout_;
  CellPainter painter_;
  bool redraw_ = true;
  std::vector<Rgb24> picture_;
  std::string output_;
  std::vector<KeyBytes> parsed_;
  std::deque<KeyBytes> keys_;
};

}  // namespace kaleidoscope
