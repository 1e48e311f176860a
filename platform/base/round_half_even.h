// Rounding to the nearest integer, halves to even, by one addition and
// without a call, for the drawing's inner loops.
//
//   double r = RoundedHalfEven(2.5);         // 2.0
//   int32_t n = RoundHalfEvenToInt32(-3.5);  // -4
//
// Adding 1.5 * 2^52 to a double of magnitude below 2^51 leaves the sum no
// bits below the units, so the addition itself rounds, to nearest with ties
// to even as the default mode does (which nothing in the program changes).
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

namespace kaleidoscope {

static_assert(std::numeric_limits<double>::is_iec559, "the rounding shift needs IEEE doubles");

inline constexpr double kRoundingShift = 6755399441055744.0;  // 1.5 * 2^52

// `value` rounded, for |value| < 2^51.
inline double RoundedHalfEven(double value) { return (value + kRoundingShift) - kRoundingShift; }

// `value` rounded, for |value| < 2^31: the low 32 bits of the shifted sum's
// significand are the integer in two's complement.
inline int32_t RoundHalfEvenToInt32(double value) {
  return static_cast<int32_t>(std::bit_cast<uint64_t>(value + kRoundingShift));
}

}  // namespace kaleidoscope
