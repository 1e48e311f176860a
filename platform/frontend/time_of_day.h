// Arithmetic on times of day in hundredths of a second, which wrap at midnight.
//
//   uint32_t later = AddHundredths(8'639'990, 25);       // 15: 00:00:00.15
//   uint32_t waited = HundredthsAfter(8'639'990, 15);   // 25
//   uint32_t left = HundredthsUntilDue(20, 15);          // 0: 00:00:00.15 has passed
//
// The clock runs forward through midnight, so "after" is counted forward
// from the earlier reading: a reading just past midnight lies 25 hundredths
// after one just before it, not a day before it.
#pragma once

#include <cstdint>

namespace kaleidoscope {

inline constexpr uint32_t kHundredthsPerDay = 8'640'000;

// The time of day `elapsed` hundredths after `at` (both below kHundredthsPerDay).
constexpr uint32_t AddHundredths(uint32_t at, uint32_t elapsed) {
  return static_cast<uint32_t>((uint64_t{at} + elapsed) % kHundredthsPerDay);
}

// How many hundredths the clock runs from `from` until it reads `to`: 0 to one day less one.
constexpr uint32_t HundredthsAfter(uint32_t from, uint32_t to) {
  return (to + kHundredthsPerDay - from) % kHundredthsPerDay;
}

// How many hundredths the clock runs from `now` until it reads `target`, for a target
// ahead of it; 0 for a target `now` reads or has passed. A sleeper's target lies seconds
// ahead when it is set and may have slipped just behind by the time the clock is read
// again, never half a day away: the nearer way round the clock face tells which.
constexpr uint32_t HundredthsUntilDue(uint32_t now, uint32_t target) {
  const uint32_t ahead = HundredthsAfter(now, target);
  return ahead < kHundredthsPerDay / 2 ? ahead : 0;
}

}  // namespace kaleidoscope
