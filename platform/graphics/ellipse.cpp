#include "platform/graphics/ellipse.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <utility>

#include "platform/base/round_half_even.h"

namespace kaleidoscope {

namespace {

// round(65536 * min(q, 1/q)), halves to even; the product lies in [0, 65536].
int64_t AspectFactor(float q) {
  const double aspect = q;
  return static_cast<int64_t>(RoundedHalfEven(65536.0 * std::min(aspect, 1.0 / aspect)));
}

// Calls plot(dx, dy) for every offset of the outline from its centre, some
// more than once.
template <typename Plot>
[[gnu::always_inline]] inline void WalkOutline(int radius_px, float q, Plot&& plot) {
  const int64_t f = AspectFactor(q);
  const bool squeeze_y = q < 1.0f;
  const bool squeeze_x = q > 1.0f;
  const auto squeeze = [f](int v) { return static_cast<int>((f * v + 32768) >> 16); };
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
      d += 2 * (x - y) + 5;
      --y;
    }
    ++x;
    plot8(x, y);
  }
}

}  // namespace

void DrawEllipseOutline(Screen& screen, int cx, int cy, int radius_px, float q, uint8_t attribute) {
  // A squeezed offset is no further from the centre than the one it comes
  // from, so every offset lies within the radius: when that box lies on the
  // screen, so does every pixel, and most of the seed picture's ellipses
  // are drawn without a test per pixel.
  const int reach = std::abs(radius_px);
  if (cx - reach >= 0 && cx + reach < kScreenWidth_px && cy - reach >= 0 &&
      cy + reach < kScreenHeight_px) {
    uint8_t* const centre = screen.attributes().data() + (cy * kScreenWidth_px + cx);
    WalkOutline(radius_px, q, [centre, attribute](int dx, int dy) {
      centre[static_cast<std::ptrdiff_t>(dy) * kScreenWidth_px + dx] = attribute;
    });
    return;
  }
  // The seed picture lies in the screen's corner, and many of its ellipses
  // reach past it, pixel by pixel in and out: a pixel off the screen is
  // stored to a byte of no consequence rather than branched around.
  uint8_t* const pixels = screen.attributes().data();
  uint8_t off_screen = 0;
  WalkOutline(radius_px, q, [&](int dx, int dy) {
    const int x = cx + dx;
    const int y = cy + dy;
    const std::ptrdiff_t index = static_cast<std::ptrdiff_t>(y) * kScreenWidth_px + x;
    *(Screen::Contains(x, y) ? pixels + index : &off_screen) = attribute;
  });
}

}  // namespace kaleidoscope
