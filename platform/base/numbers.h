// Numbers: conversions to integers and 32-bit arithmetic.
//
//   int16_t k = ToInteger(6.0 * u);         // half to even: 4.5 -> 4
//   int32_t n = RoundToLong(11.5f);         // 12
//   int32_t r = LongRemainder(-13, 12);     // -1
//
// Conversions round half to even; a result that does not fit raises
// "Overflow", a zero divisor "Division by zero".
#pragma once

#include <cstdint>

namespace kaleidoscope {

// To a 16-bit integer, rounded half to even.
int16_t ToInteger(double value);

// To a 32-bit integer, rounded half to even.
int32_t RoundToLong(double value);

// The remainder of dividend / divisor, with the sign of the dividend.
int32_t LongRemainder(int32_t dividend, int32_t divisor);

// Rounded toward minus infinity.
double RoundDown(double value);

}  // namespace kaleidoscope
