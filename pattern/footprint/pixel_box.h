// A box of pixels with both edges included, as the footprint measures lines,
// drawings and the screen.
//
//   PixelBox line{2, 5, 10, 10};                       // columns 2 to 5 of row 10
//   PixelBox both = Union(line, PixelBox{0, 0, 0, 0});  // {0, 5, 0, 10}
//   Meet(line, Shifted(line, 4, 0));                    // true: column 5 in both
#pragma once

#include <algorithm>

namespace kaleidoscope {

// Empty when left > right.
struct PixelBox {
  int left = 1;
  int right = 0;
  int top = 1;
  int bottom = 0;

  bool empty() const { return left > right; }
  // The smallest box around both; an empty box adds nothing.
  friend PixelBox Union(const PixelBox& a, const PixelBox& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.left, b.left), std::max(a.right, b.right), std::min(a.top, b.top),
            std::max(a.bottom, b.bottom)};
  }
  friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

// Every pixel of `box` lies in `area`.
inline bool Inside(const PixelBox& box, const PixelBox& area) {
  return box.left >= area.left && box.right <= area.right && box.top >= area.top &&
         box.bottom <= area.bottom;
}

// Some pixel lies in both; false when either is empty.
inline bool Meet(const PixelBox& a, const PixelBox& b) {
  return !a.empty() && !b.empty() && a.left <= b.right && b.left <= a.right && a.top <= b.bottom &&
         b.top <= a.bottom;
}

inline PixelBox Shifted(const PixelBox& box, int dx, int dy) {
  return {box.left + dx, box.right + dx, box.top + dy, box.bottom + dy};
}

}  // namespace kaleidoscope
