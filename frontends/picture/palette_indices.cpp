/*
 * Looks each colour up among the palette's, remembering the last match so that runs of one colour
 * skip the search.
 */
#include "frontends/picture/palette_indices.h"

#include <algorithm>

#include "frontends/picture/xrgb.h"

namespace kaleidoscope {

std::optional<std::vector<uint8_t>> PaletteIndicesOf(
    std::span<const uint32_t> xrgb, const std::array<Rgb24, kAttributeCount>& colours) {
  std::vector<uint8_t> indices(xrgb.size());
  // The remembered pair starts out valid, so leading pixels of colour 0 need no search.
  uint32_t last_colour = XrgbOf(colours[0]);
  uint8_t last_index = 0;
  for (std::size_t i = 0; i < xrgb.size(); ++i) {
    if (xrgb[i] != last_colour) {
      const auto found = std::find_if(colours.begin(), colours.end(),
                                      [&](const Rgb24& c) { return XrgbOf(c) == xrgb[i]; });
      // One unmatched colour discards the whole result.
      if (found == colours.end()) return std::nullopt;
      last_colour = xrgb[i];
      last_index = static_cast<uint8_t>(found - colours.begin());
    }
    indices[i] = last_index;
  }
  return indices;
}

}  // namespace kaleidoscope
