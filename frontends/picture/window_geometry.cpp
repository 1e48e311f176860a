#include "frontends/picture/window_geometry.h"

#include <algorithm>

#include "platform/frontend/screen.h"

namespace kaleidoscope {

int ScaleForDesktop(int desktop_width_px, int desktop_height_px) {
  // n fits when 640 n <= 0.8 w, that is 5 * 640 n <= 4 w.
  const int by_width = 4 * desktop_width_px / (5 * kScreenWidth_px);
  const int by_height = 4 * desktop_height_px / (5 * kScreenHeight_px);
  return std::max(1, std::min(by_width, by_height));
}

}  // namespace kaleidoscope
