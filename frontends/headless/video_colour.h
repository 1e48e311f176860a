// A colour as video takes it: luma and two colour differences in BT.601's
// limited range (Y' 16-235, Cb and Cr 16-240), which players assume for
// standard-definition video and the YUV4MPEG2 stream states.
//
//   YCbCr c = LimitedRangeBt601(Rgb24{255, 0, 0});   // {81, 90, 240}
#pragma once

#include <cstdint>

#include "frontends/picture/rgb24.h"

namespace kaleidoscope {

struct YCbCr {
  uint8_t y = 0;
  uint8_t cb = 0;
  uint8_t cr = 0;
  friend bool operator==(const YCbCr&, const YCbCr&) = default;
};

// Rounded to the nearest code value.
YCbCr LimitedRangeBt601(Rgb24 colour);

}  // namespace kaleidoscope
