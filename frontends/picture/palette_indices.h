// A picture of 32-bit colours back as attributes, where every colour is one
// of the palette's: an export then stays indexed, as small as the 16 colours
// allow.
//
//   if (const auto indices = PaletteIndicesOf(picture.colours(), EightBitColours(palette))) {
//     WriteIndexed(*indices);
//   }
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "frontends/picture/rgb24.h"

namespace kaleidoscope {

// Each XRGB8888 colour as the lowest attribute of that colour; nothing if one is none
// of them.
std::optional<std::vector<uint8_t>> PaletteIndicesOf(
    std::span<const uint32_t> xrgb, const std::array<Rgb24, kAttributeCount>& colours);

}  // namespace kaleidoscope
