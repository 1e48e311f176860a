/*
 * Centres the screen in an export, enlarged by the largest whole factor that fits both sides, or
 * reduced when either side is too small.
 */
#include "frontends/headless/export_layout.h"

#include <algorithm>

#include "platform/frontend/screen.h"

namespace kaleidoscope {

ExportLayout LayoutForExport(int width_px, int height_px) {
  ExportLayout layout{.width_px = width_px, .height_px = height_px};
  if (width_px >= kScreenWidth_px && height_px >= kScreenHeight_px) {
    layout.scale = std::min(width_px / kScreenWidth_px, height_px / kScreenHeight_px);
    layout.picture_width_px = kScreenWidth_px * layout.scale;
    layout.picture_height_px = kScreenHeight_px * layout.scale;
  } else {
    // 4:3 in whole pixels, limited by whichever side is shorter; at least one pixel.
    layout.scale = 0;
    int width = std::min(width_px, kScreenWidth_px);
    int height = std::max(1, width * kScreenHeight_px / kScreenWidth_px);
    // A wide, low export is limited by its height instead: 100 rows give 133 columns, rounded
    // down.
    if (height > height_px) {
      height = height_px;
      width = std::max(1, height * kScreenWidth_px / kScreenHeight_px);
    }
    layout.picture_width_px = width;
    layout.picture_height_px = height;
  }
  // An odd spare pixel goes to the right or bottom: 5 spare columns leave 2 on the left.
  layout.left_px = (width_px - layout.picture_width_px) / 2;
  layout.top_px = (height_px - layout.picture_height_px) / 2;
  return layout;
}

}  // namespace kaleidoscope
