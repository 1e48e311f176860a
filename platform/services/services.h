// The general services that reach the machine: clock, keyboard, text output
// and the end of the program, plus the program's random source.
//
//   Services services(frontend, graphics.text_screen());
//   float t = services.ClockSeconds();    // seconds since midnight
//   Text key = services.PollKey();         // empty, or the bytes of one keystroke
//   services.PrintLine("done");            // to the text screen
//   services.EndProgram();                 // never returns
#pragma once

#include <string_view>

#include "platform/frontend/frontend.h"
#include "platform/graphics/text_screen.h"
#include "platform/services/random_source.h"
#include "platform/services/text.h"

namespace kaleidoscope {

class Services {
 public:
  Services(Frontend& frontend, TextScreen& text_screen)
      : frontend_(frontend), text_screen_(text_screen) {}
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // Seconds since midnight in single precision, 0 <= t < 86400, in steps of a hundredth.
  float ClockSeconds();

  // Never waits: the empty text, or one keystroke of 1 or 2 bytes.
  Text PollKey();

  // Sleeps until the clock may have moved on or a key may be waiting.
  void AwaitClockTick() { frontend_.AwaitClockTick(); }

  // The bytes at the text screen's cursor, then a line break.
  void PrintLine(std::string_view text);

  // Ends the program with exit code 0.
  [[noreturn]] void EndProgram();

  RandomSource& random() { return random_; }

 private:
  Frontend& frontend_;
  TextScreen& text_screen_;
  RandomSource random_;
};

}  // namespace kaleidoscope
