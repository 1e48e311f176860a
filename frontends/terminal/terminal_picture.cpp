#include "frontends/terminal/terminal_picture.h"

#include <algorithm>
#include <array>

namespace kaleidoscope {

TerminalLayout LayoutForTerminal(int columns, int rows) {
  TerminalLayout layout{.columns = std::max(columns, 0), .rows = std::max(rows, 0)};
  const int available_width = std::min(layout.columns, kScreenWidth_px);
  const int available_height = std::min(2 * layout.rows, kScreenHeight_px);
  // 4:3 in whole pixels, limited by whichever side is shorter.
  int width = available_width;
  int height = width * kScreenHeight_px / kScreenWidth_px;
  if (height > available_height) {
    height = available_height;
    width = height * kScreenWidth_px / kScreenHeight_px;
  }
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
  const int width = layout.width_px;
  const int height = layout.height_px;
  picture.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  if (width == 0 || height == 0) return;
  std::array<Rgb24, kAttributeCount> colours{};
  // Attributes that show the same colour vote together, under the lowest of them.
  std::array<int, kAttributeCount> voter{};
  for (int a = 0; a < kAttributeCount; ++a) {
    const Rgb18& c = palette[a];
    colours[static_cast<std::size_t>(a)] =
        Rgb24{ToEightBit(c.red), ToEightBit(c.green), ToEightBit(c.blue)};
    voter[static_cast<std::size_t>(a)] = a;
    for (int b = 0; b < a; ++b) {
      if (palette[b] == c) {
        voter[static_cast<std::size_t>(a)] = b;
        break;
      }
    }
  }
  const uint8_t* attributes = screen.attributes().data();
  std::array<int, kAttributeCount> votes{};
  for (int j = 0; j < height; ++j) {
    const int y0 = j * kScreenHeight_px / height;
    const int y1 = (j + 1) * kScreenHeight_px / height;
    for (int i = 0; i < width; ++i) {
      const int x0 = i * kScreenWidth_px / width;
      const int x1 = (i + 1) * kScreenWidth_px / width;
      votes.fill(0);
      for (int y = y0; y < y1; ++y) {
        const uint8_t* row = attributes + y * kScreenWidth_px;
        for (int x = x0; x < x1; ++x) ++votes[voter[row[x] & 0x0F]];
      }
      int winner = 0;
      for (int a = 1; a < kAttributeCount; ++a) {
        if (votes[static_cast<std::size_t>(a)] > votes[static_cast<std::size_t>(winner)])
          winner = a;
      }
      picture[static_cast<std::size_t>(j * width + i)] = colours[static_cast<std::size_t>(winner)];
    }
  }
}

}  // namespace kaleidoscope
