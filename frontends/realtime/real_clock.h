// The time of day for front ends that run in real time.
//
//   RealClock clock(std::nullopt);        // the local time of day
//   RealClock fixed(4'320'000);           // reads 12:00:00.00 at its first reading
//   uint32_t h = clock.Hundredths();
//   std::this_thread::sleep_for(clock.UntilNextHundredth());
//   std::this_thread::sleep_for(clock.UntilReading(4'321'150, std::chrono::seconds(1)));
//
// A clock given a start shows it at its first reading, not at construction, so
// the first wallpaper of a run is the one of that moment however long the
// display took to open; from then on it runs in real time and wraps at midnight.
// It counts the time passing on the steady clock, or on the one a test gives.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace kaleidoscope {

// The local time of day in hundredths of a second, 0 to 8,639,999.
uint32_t LocalTimeOfDayHundredths();

class RealClock {
 public:
  // One look at the clock: the hundredth it reads and how far into it the instant lies.
  struct Reading {
    uint32_t hundredths = 0;
    int64_t into_hundredth_ns = 0;
  };

  using SteadyNow = std::chrono::steady_clock::time_point (*)();

  explicit RealClock(std::optional<uint32_t> start_hundredths,
                     SteadyNow steady_now = &std::chrono::steady_clock::now)
      : start_(start_hundredths), steady_now_(steady_now) {}

  // The time of day in hundredths, 0 <= H < kHundredthsPerDay.
  uint32_t Hundredths();

  // How long until the reading moves on by one hundredth; at most 10 ms, never negative.
  std::chrono::nanoseconds UntilNextHundredth();

  // How long until the clock reads `hundredths`, at most `limit`, so that a sleeper wakes
  // to look again if the local time of day is set meanwhile; 0 when the clock reads it now
  // or has just passed it (HundredthsUntilDue).
  std::chrono::nanoseconds UntilReading(uint32_t hundredths, std::chrono::nanoseconds limit);

 private:
  Reading Read();

  std::optional<uint32_t> start_;
  SteadyNow steady_now_;
  std::optional<std::chrono::steady_clock::time_point> first_reading_;
};

}  // namespace kaleidoscope
