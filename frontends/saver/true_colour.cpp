/*
 * Scales each 8-bit intensity to the width of its mask's field and ORs the three fields into one
 * pixel.
 */
#include "frontends/saver/true_colour.h"

#include <bit>

namespace kaleidoscope {

namespace {

unsigned long InField(unsigned long mask, uint8_t intensity) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const unsigned long largest = mask >> shift;  // the field's all-ones value
  // Adding 127 rounds to the nearest: in a 5-bit field 128 gives (128 * 31 + 127) / 255 = 16.
  return (intensity * largest + 127) / 255 << shift & mask;
}

}  // namespace

unsigned long TrueColourPixel(const TrueColourMasks& masks, uint8_t red, uint8_t green,
                              uint8_t blue) {
  return InField(masks.red, red) | InField(masks.green, green) | InField(masks.blue, blue);
}

}  // namespace kaleidoscope
