// Arithmetic on times of day in hundredths of a second, which wrap at midnight.
//
//   uint32_t later = AddHundredths(8'639'990, 25);       // 15: 00:00:00.15
//   uint32_t waited = HundredthsAfter(8'639'990, 15);   // 25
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

}  // namespace kaleidoscope
