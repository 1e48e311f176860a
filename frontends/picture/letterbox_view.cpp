/*
 * Tries a whole factor first, falls back to a 4:3 fit when that factor is 0, then centres either
 * result.
 */
#include "frontends/picture/letterbox_view.h"

#include <algorithm>

#include "platform/frontend/screen.h"

namespace kaleidoscope {

ViewRect LetterboxView(int window_width_px, int window_height_px) {
  if (window_width_px <= 0 || window_height_px <= 0) return {};
  // Integer division rounds down and the tighter side decides: 1920 x 1080 gives min(3, 2) = 2.
  const int scale =
      std::min(window_width_px / kScreenWidth_px, window_height_px / kScreenHeight_px);
  int width = kScreenWidth_px * scale;
  int height = kScreenHeight_px * scale;
  if (scale == 0) {
    // 4:3 in whole pixels: as wide as fits, or as tall as fits.
    if (window_width_px * kScreenHeight_px <= window_height_px * kScreenWidth_px) {
      // For 300 x 400, 144000 <= 256000, so the width limits and the height becomes 225.
      width = window_width_px;
      height = window_width_px * kScreenHeight_px / kScreenWidth_px;
    } else {
      height = window_height_px;
      width = window_height_px * kScreenWidth_px / kScreenHeight_px;
    }
  }
  // An odd leftover pixel falls to the right or bottom.
  return ViewRect{(window_width_px - width) / 2, (window_height_px - height) / 2, width, height,
                  scale};
}

}  // namespace kaleidoscope
