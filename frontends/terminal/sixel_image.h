// Pictures in sixel: one colour register per attribute, then bands of six
// pixel rows, in which each colour's pixels are run-length encoded sixel
// characters.
//
//   SixelEncoder encoder;
//   std::string out = "\x1b[H";                // the picture's top-left cell
//   encoder.Append(screen, palette, 2, out);   // 1280 x 960 pixels
//
// Registers take percent, so each channel is the percent step nearest the
// palette's 8-bit value; attributes of the same colour share a register. The
// picture states its size and square pixels, and paints every pixel. No
// graphics new line follows the last band: the terminal's cursor stays on the
// picture's last text row, so a picture above the bottom row never scrolls.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/frontend/palette.h"
#include "platform/frontend/screen.h"

namespace kaleidoscope {

// The percent (0-100) nearest the 8-bit level `level`.
constexpr int SixelPercent(uint8_t level) { return (level * 100 + 127) / 255; }

class SixelEncoder {
 public:
  // Appends the picture at `scale` (1 or more), each screen pixel a scale x scale square.
  void Append(const Screen& screen, const Palette& palette, int scale, std::string& out);

 private:
  // For one band: per register, the sixel bits of each screen column.
  std::array<std::array<uint8_t, kScreenWidth_px>, kAttributeCount> bits_{};
};

}  // namespace kaleidoscope
