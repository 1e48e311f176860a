// The general services that reach the machine: clock, keyboard, text output
// and the end of the program, plus the program's random source.
//
//   Services services(frontend, graphics.text_screen());
//   float t = services.ClockSeconds();    // seconds since midnight
//   Text key = services.PollKey();         // empty, or the bytes of one keystroke
//   services.PrintLine("done");            // to the text screen
//   services.EndProgram();                 // never returns
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/frontend/frontend.h"
#include "platform/frontend/text_screen.h"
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

  // The clock's reading in hundredths, 0 to kHundredthsPerDay - 1, as ClockSeconds sees it.
  uint32_t ClockHundredths() { return frontend_.ClockHundredths() % kHundredthsPerDay; }

  // The hundredths of the last ClockSeconds reading (0 before the first).
  uint32_t last_clock_seconds_hundredths() const { return last_clock_seconds_hundredths_; }

  // Never waits: the empty text, or one keystroke of 1 or 2 bytes.
  Text PollKey();

  // Sleeps until the clock reads `hundredths` or a key may be waiting; may return sooner.
  void AwaitUntil(uint32_t hundredths) { frontend_.AwaitUntil(hundredths); }

  // The bytes at the text screen's cursor, then a line break.
  void PrintLine(std::string_view text);

  // Ends the program with exit code 0.
  [[noreturn]] void EndProgram();

  RandomSource& random() { return random_; }

 private:
  Frontend& frontend_;
  TextScreen& text_screen_;
  RandomSource random_;
  uint32_t last_clock_seconds_hundredths_ = 0;
};

}  // namespace kaleidoscope
