/*
 * Fits a picture to a terminal's cell grid, then fills it with colours by majority vote. The
 * layout must come first: its width_px and height_px set both the buffer's size and the block of
 * screen pixels each vote covers. A layout without a picture has both at 0 and yields an empty
 * vector.
 */
#include "frontends/picture/terminal_picture.h"

#include <algorithm>
#include <array>

#include "frontends/picture/majority_vote.h"

namespace kaleidoscope {

TerminalLayout LayoutForTerminal(int columns, int rows) {
  TerminalLayout layout{.columns = std::max(columns, 0), .rows = std::max(rows, 0)};
  const int available_width = std::min(layout.columns, kScreenWidth_px);
  const int available_height = std::min(2 * layout.rows, kScreenHeight_px);
  // 4:3 in whole pixels, limited by whichever side is shorter.
  int width = available_width;
  // For 80 x 24 cells, width 80 gives height 60, over the 48 available, so height becomes 48 and
  // width 64.
  int height = width * kScreenHeight_px / kScreenWidth_px;
  if (height > available_height) {
    height = available_height;
    width = height * kScreenWidth_px / kScreenHeight_px;
  }
  // Two pixels share a cell, so an odd height drops a row: 45 becomes 44.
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
  const std::array<Rgb24, kAttributeCount> colours = EightBitColours(palette);
  const MajorityVote vote(palette);
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      picture[static_cast<std::size_t>(j * width + i)] =
          colours[vote.WinnerOfCell(screen, i, j, width, height)];
    }
  }
}

}  // namespace kaleidoscope
