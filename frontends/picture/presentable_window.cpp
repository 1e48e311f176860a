/*
 * Compares each side on its own, limit included; zero or negative sizes also pass.
 */
#include "frontends/picture/presentable_window.h"

namespace kaleidoscope {

bool PresentableWindow(int window_width_px, int window_height_px) {
  return window_width_px <= kLargestPresentedSide_px &&
         window_height_px <= kLargestPresentedSide_px;
}

}  // namespace kaleidoscope
