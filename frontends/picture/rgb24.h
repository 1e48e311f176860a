// A colour as displays take it: 8 bits per channel.
//
//   Rgb24 red{255, 0, 0};
//   if (picture[i] == red) ...
#pragma once

#include <cstdint>

namespace kaleidoscope {

struct Rgb24 {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend bool operator==(const Rgb24&, const Rgb24&) = default;
};

}  // namespace kaleidoscope
