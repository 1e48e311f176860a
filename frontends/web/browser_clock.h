// The time of day in the browser.
//
//   BrowserClock clock(std::nullopt);          // the local time of the browser's clock
//   BrowserClock fixed(4'320'000);             // reads 12:00:00.00 at its first reading, then runs
//   uint32_t h = clock.Hundredths();
//   double ms = clock.MillisecondsUntil(4'321'150, 1000);   // sleep that long at most
//
// A clock given a start time anchors it to the moment it is first read, not
// to the page's start, so a run with a start time reseeds exactly as the
// native run with the same --time does, however long the page took to load.
#pragma once

#include <cstdint>
#include <optional>

namespace kaleidoscope {

class BrowserClock {
 public:
  explicit BrowserClock(std::optional<uint32_t> start_hundredths)
      : start_hundredths_(start_hundredths) {}

  // The time of day in hundredths of a second, 0 <= H < kHundredthsPerDay.
  uint32_t Hundredths();

  // How long until the clock reads `hundredths`: 0 if it does now or has just passed it
  // (HundredthsUntilDue), else in (0, limit_ms].
  double MillisecondsUntil(uint32_t hundredths, double limit_ms);

 private:
  // Milliseconds since midnight on the clock, not wrapped to one day.
  double Milliseconds();

  std::optional<uint32_t> start_hundredths_;
  std::optional<double> anchor_ms_;  // performance.now() at the first reading
};

}  // namespace kaleidoscope
