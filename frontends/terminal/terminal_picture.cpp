/*
 * Fits the picture into a terminal's cells, one pixel per column and two per row, and then scales
 * the screen to the size that was found. The layout comes first, since its pixel size decides how
 * large the scaled picture is.
 */
#include "frontends/terminal/terminal_picture.h"

#include <algorithm>
#include <array>

#include "frontends/picture/majority_scale.h"

namespace kaleidoscope {

TerminalLayout LayoutForTerminal(int columns, int rows) {
  TerminalLayout layout{.columns = std::max(columns, 0), .rows = std::max(rows, 0)};
  const int available_width = std::min(layout.columns, kScreenWidth_px);
  const int available_height = std::min(2 * layout.rows, kScreenHeight_px);
  // 4:3 in whole pixels, limited by whichever side is shorter.
  int width = available_width;
  int height = width * kScreenHeight_px / kScreenWidth_px;
  // On 80 x 24 cells the width of 80 would need 60 pixels of height where 48 fit, so the picture
  // becomes 64 x 48 with 8 columns left of it.
  if (height > available_height) {
    height = available_height;
    width = height * kScreenWidth_px / kScreenHeight_px;
  }
  // A cell holds two pixels, so an odd last line would fill half a row.
  height -= height % 2;
  if (width <= 0 || height <= 0) return layout;
  layout.width_px = width;
  layout.height_px = height;
  layout.left = (layout.columns - width) / 2;
  layout.top = (layout.rows - height / 2) / 2;
  return layout;
}

void ScaleDownByMajority(const Screen& screen, const Palette& palette, const TerminalLayout& layout,
                         std::vector<Rgb24>& picture) {
  // Kept from call to call so that, once grown, it is only overwritten.
  static std::vector<uint8_t> attributes;
  ScaleDownByMajority(screen, palette, layout.width_px, layout.height_px, attributes);
  // Converted anew at each call, so a changed palette shows in the next picture.
  std::array<Rgb24, kAttributeCount> colours{};
  for (int a = 0; a < kAttributeCount; ++a) {
    const Rgb18& c = palette[a];
    colours[static_cast<std::size_t>(a)] =
        Rgb24{ToEightBit(c.red), ToEightBit(c.green), ToEightBit(c.blue)};
  }
  picture.resize(attributes.size());
  for (std::size_t i = 0; i < attributes.size(); ++i) picture[i] = colours[attributes[i]];
}

}  // namespace kaleidoscope
