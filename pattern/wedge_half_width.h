// The half-width of a wedge row: how far the 60-degree wedge below the apex
// reaches to each side of the centre column in row i.
//
//   WedgeHalfWidth(40);   // 22: the row spans 46 - 22 to 46 + 22 in the seed box
//   WedgeHalfWidth(80);   // 45
//
// The slope is the single-precision 0.575, slightly below 0.575 itself, and
// the product with the row is formed exactly before it is rounded down, so
// rows such as 40 and 80 come out one narrower than 0.575 exactly would give.
#pragma once

#include <bit>
#include <cstdint>

#include "platform/base/numbers.h"

namespace kaleidoscope {

// 0x3F133333 = 0.574999988079071044921875; a row (7 bits) times it fits a double exactly.
inline constexpr float kWedgeSlope = std::bit_cast<float>(0x3F133333u);

// Rows 0 to 80.
inline int16_t WedgeHalfWidth(int row) {
  return static_cast<int16_t>(RoundDown(row * static_cast<double>(kWedgeSlope)));
}

}  // namespace kaleidoscope
