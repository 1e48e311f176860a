// A rectangle of pixels, its right and bottom edges exclusive.
//
//   PixelRect r{.left = 10, .top = 0, .right = 20, .bottom = 5};   // 10 x 5 pixels
//   if (!r.empty()) ...
#pragma once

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

}  // namespace kaleidoscope
