#include "frontends/picture/export_layout.h"

#include <algorithm>

#include "frontends/picture/letterbox_view.h"
#include "platform/frontend/screen.h"

namespace kaleidoscope {

ExportLayout LayoutForExport(int width_px, int height_px) {
  // Enlarged, an export is letterboxed as a window is.
  const ViewRect view = LetterboxView(width_px, height_px);
  if (view.scale > 0) {
    return ExportLayout{.width_px = width_px,
                        .height_px = height_px,
                        .scale = view.scale,
                        .picture_width_px = view.width,
                        .picture_height_px = view.height,
                        .left_px = view.x,
                        .top_px = view.y};
  }
  // Reduced, the picture keeps every whole pixel of 4:3 that fits, and at least one: the
  // height from the whole width unless that is too tall (639 x 479 stays whole, where a
  // window's view is 638 x 479, and a picture 1 pixel wide is 1 tall, not empty).
  int width = std::min(width_px, kScreenWidth_px);
  int height = std::max(1, width * kScreenHeight_px / kScreenWidth_px);
  if (height > height_px) {
    height = height_px;
    width = std::max(1, height * kScreenWidth_px / kScreenHeight_px);
  }
  return ExportLayout{.width_px = width_px,
                      .height_px = height_px,
                      .scale = 0,
                      .picture_width_px = width,
                      .picture_height_px = height,
                      .left_px = (width_px - width) / 2,
                      .top_px = (height_px - height) / 2};
}

}  // namespace kaleidoscope
