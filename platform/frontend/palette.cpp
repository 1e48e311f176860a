/*
 * Copies a constant table into a new palette, a colour's position in the table being its
 * attribute: 4 gives {42, 0, 0}, 6 the brown {42, 21, 0}.
 */
#include "platform/frontend/palette.h"

namespace kaleidoscope {

Palette Palette::VgaDefault() {
  static constexpr std::array<Rgb18, kAttributeCount> kVga = {{
      {0, 0, 0},
      {0, 0, 42},
      {0, 42, 0},
      {0, 42, 42},
      {42, 0, 0},
      {42, 0, 42},
      {42, 21, 0},
      {42, 42, 42},
      {21, 21, 21},
      {21, 21, 63},
      {21, 63, 21},
      {21, 63, 63},
      {63, 21, 21},
      {63, 21, 63},
      {63, 63, 21},
      {63, 63, 63},
  }};
  Palette palette;
  palette.entries_ = kVga;
  return palette;
}

}  // namespace kaleidoscope
