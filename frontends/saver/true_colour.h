// The pixel value of a colour on a TrueColor visual, whose red, green and
// blue are bit fields of the pixel that the visual's masks mark out: 8 bits
// each on a 24-bit screen, 5, 6 and 5 on a 16-bit one, 10 each on a 30-bit one.
//
//   TrueColourMasks masks{0xFF0000, 0x00FF00, 0x0000FF};
//   unsigned long pixel = TrueColourPixel(masks, 255, 128, 0);   // 0xFF8000
#pragma once

#include <cstdint>

namespace kaleidoscope {

struct TrueColourMasks {
  unsigned long red = 0;
  unsigned long green = 0;
  unsigned long blue = 0;
};

// Each 8-bit intensity spread over its field so that 0 and 255 hit the field's ends;
// a field of 8 bits takes it unchanged. A mask of 0 contributes nothing.
unsigned long TrueColourPixel(const TrueColourMasks& masks, uint8_t red, uint8_t green,
                              uint8_t blue);

}  // namespace kaleidoscope
