// A colour as displays take it: 8 bits per channel.
//
//   Rgb24 red{255, 0, 0};
//   if (picture[i] == red) ...
//   const std::array<Rgb24, kAttributeCount> colours = EightBitColours(palette);
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/frontend/palette.h"

namespace kaleidoscope {

struct Rgb24 {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend bool operator==(const Rgb24&, const Rgb24&) = default;
};

// `colour` with each channel spread over 0-255 (ToEightBit).
constexpr Rgb24 ToRgb24(const Rgb18& colour) {
  return {ToEightBit(colour.red), ToEightBit(colour.green), ToEightBit(colour.blue)};
}

// Every attribute's colour, by attribute.
inline std::array<Rgb24, kAttributeCount> EightBitColours(const Palette& palette) {
  std::array<Rgb24, kAttributeCount> colours{};
  for (int a = 0; a < kAttributeCount; ++a)
    colours[static_cast<std::size_t>(a)] = ToRgb24(palette[a]);
  return colours;
}

}  // namespace kaleidoscope
