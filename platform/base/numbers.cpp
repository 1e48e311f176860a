#include "platform/base/numbers.h"

#include <cmath>
#include <limits>

#include "platform/base/failure.h"
#include "platform/base/round_half_even.h"

namespace kaleidoscope {

namespace {

// Rounded by the addition of RoundedHalfEven, without a call: exact below
// 2^51, and any value at or beyond that, or not a number, fails the range
// check of a 16- or 32-bit result all the same.
template <typename Integer>
Integer RoundHalfToEven(double value) {
  const double rounded = RoundedHalfEven(value);
  if (!(rounded >= std::numeric_limits<Integer>::min() &&
        rounded <= std::numeric_limits<Integer>::max())) {
    RaiseFailure(kOverflow);
  }
  return static_cast<Integer>(rounded);
}

}  // namespace

int16_t ToInteger(double value) { return RoundHalfToEven<int16_t>(value); }

int32_t RoundToLong(double value) { return RoundHalfToEven<int32_t>(value); }

int32_t LongRemainder(int32_t dividend, int32_t divisor) {
  if (divisor == 0) RaiseFailure(kDivisionByZero);
  if (divisor == -1) return 0;
  return dividend % divisor;
}

double RoundDown(double value) { return std::floor(value); }

}  // namespace kaleidoscope
