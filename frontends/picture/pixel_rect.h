// A rectangle of pixels, its right and bottom edges exclusive: the front ends'
// one kind of rectangle. (The fast tiling measures with boxes whose edges are
// both inside, pattern/footprint/pixel_box.h, whose fields come in another order.)
//
//   PixelRect r{.left = 10, .top = 0, .right = 20, .bottom = 5};   // 10 x 5 pixels
//   if (!r.empty()) ...
//   PixelRect both = Bounding(r, PixelRect{0, 8, 2, 9});          // {0, 0, 20, 9}
#pragma once

#include <algorithm>

namespace kaleidoscope {

struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  bool empty() const { return right <= left || bottom <= top; }
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The smallest rectangle holding both; an empty one adds nothing.
inline PixelRect Bounding(const PixelRect& a, const PixelRect& b) {
  if (a.empty()) return b.empty() ? PixelRect{} : b;
  if (b.empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

}  // namespace kaleidoscope
