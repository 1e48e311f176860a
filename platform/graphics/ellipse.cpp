/*
 * Walks one eighth of a circle in integer steps and mirrors each offset pair into the other seven,
 * squeezing one axis just before plotting.
 */
#include "platform/graphics/ellipse.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kaleidoscope {

namespace {

int64_t AspectFactor(float q) {
  const double aspect = q;
  return static_cast<int64_t>(std::nearbyint(65536.0 * std::min(aspect, 1.0 / aspect)));
}

}  // namespace

void DrawEllipseOutline(Screen& screen, int cx, int cy, int radius_px, float q, uint8_t attribute) {
  const int64_t f = AspectFactor(q);
  const bool squeeze_y = q < 1.0f;
  const bool squeeze_x = q > 1.0f;
  // Adding 32768, half of 65536, rounds to nearest: f = 32768 and v = 5 give 196608 >> 16 = 3. The
  // product is formed in 64 bits.
  const auto squeeze = [f](int v) { return static_cast<int>((f * v + 32768) >> 16); };
  const auto plot = [&](int dx, int dy) {
    const int x = cx + dx;
    const int y = cy + dy;
    if (Screen::Contains(x, y)) screen.Set(x, y, attribute);
  };
  const auto plot8 = [&](int a, int b) {
    // (a, b) and (b, a), each mirrored into the four quadrants.
    for (const auto& [h, v] : {std::pair{a, b}, std::pair{b, a}}) {
      const int sh = squeeze_x ? squeeze(h) : h;
      const int sv = squeeze_y ? squeeze(v) : v;
      plot(sh, sv);
      plot(-sh, sv);
      plot(sh, -sv);
      plot(-sh, -sv);
    }
  };
  int x = 0;
  int y = radius_px;
  int d = 1 - radius_px;
  plot8(x, y);
  while (x < y) {
    if (d < 0) {
      d += 2 * x + 3;
    } else {
      // Uses x and y from before this step, so the update of d must precede both changes.
      d += 2 * (x - y) + 5;
      --y;
    }
    ++x;
    plot8(x, y);
  }
}

}  // namespace kaleidoscope
