// The time of day on Windows, and the absolute due times that a waitable
// timer sleeps until.
//
//   Win32Clock clock(std::nullopt);           // the system clock's local time of day
//   Win32Clock fixed(4'320'000);              // reads 12:00:00.00 at its first reading
//   uint32_t h = clock.Hundredths();
//   LARGE_INTEGER due{.QuadPart = clock.DueTimeOf(h + 150, kOneSecond_100ns)};
//   SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
//
// A due time is in the system clock's own terms (UTC, 100 ns since 1601), as
// SetWaitableTimer takes an absolute one, so a wait ends at the very hundredth
// it was set for however long the setting took. A clock given a start shows
// it at its first reading and runs on from there by the performance counter.
#pragma once

#include <cstdint>
#include <optional>

namespace kaleidoscope {

inline constexpr int64_t kOneSecond_100ns = 10'000'000;

// The local time of day in hundredths of a second, 0 to 8,639,999.
uint32_t LocalTimeOfDayHundredths();

class Win32Clock {
 public:
  explicit Win32Clock(std::optional<uint32_t> start_hundredths) : start_(start_hundredths) {}

  // The time of day in hundredths, 0 <= H < kHundredthsPerDay.
  uint32_t Hundredths() { return Read().hundredths; }

  // The system time at which the clock reads `hundredths`, or now if it does; never
  // more than `limit_100ns` ahead, so that a sleeper wakes to look again if the time
  // of day is set meanwhile.
  int64_t DueTimeOf(uint32_t hundredths, int64_t limit_100ns);

  // The system time `after_100ns` from now.
  static int64_t SystemTimeIn(int64_t after_100ns);

 private:
  struct Reading {
    uint32_t hundredths = 0;
    int64_t into_hundredth_100ns = 0;
    int64_t system_time_100ns = 0;  // the instant read, in SetWaitableTimer's terms
  };

  Reading Read();

  std::optional<uint32_t> start_;
  std::optional<int64_t> first_count_;  // the performance counter at the first reading
};

}  // namespace kaleidoscope
