/*
 * Takes the cell size from the first source that gives a believable one, and works out the
 * picture's scale from it.
 */
#include "frontends/terminal/image_scale.h"

#include <algorithm>

#include "platform/frontend/screen.h"

namespace kaleidoscope {

namespace {

std::optional<PixelSize> Believed(PixelSize cell) {
  if (cell.width <= 0 || cell.height <= 0) return std::nullopt;
  if (cell.width > kLargestCell_px || cell.height > kLargestCell_px) return std::nullopt;
  return cell;
}

std::optional<PixelSize> Divided(PixelSize area, const TerminalSize& size) {
  if (size.columns <= 0 || size.rows <= 0) return std::nullopt;
  // The division drops any margin: 1925 pixels over 192 columns give 10. An area of 0 gives a cell
  // of 0, which Believed turns down.
  return Believed({area.width / size.columns, area.height / size.rows});
}

}  // namespace

std::optional<PixelSize> CellSizeOf(const TerminalSize& size, const TerminalReplies& replies) {
  if (auto cell = Divided({size.width_px, size.height_px}, size)) return cell;
  if (replies.cell) {
    if (auto cell = Believed(*replies.cell)) return cell;
  }
  if (replies.text_area) return Divided(*replies.text_area, size);
  return std::nullopt;
}

int ImageScale(int columns, int rows, PixelSize cell) {
  if (columns <= 0 || rows <= 1) return 0;
  const long width = static_cast<long>(columns) * cell.width;
  const long height = static_cast<long>(rows - 1) * cell.height;
  // For 200 columns of 10 pixels and 51 rows of 20, 2000 x 1000 pixels are free: min(3, 2, 16) =
  // 2.
  return static_cast<int>(
      std::min({width / kScreenWidth_px, height / kScreenHeight_px, long{kLargestImageScale}}));
}

}  // namespace kaleidoscope
