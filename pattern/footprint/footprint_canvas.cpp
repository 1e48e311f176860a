#include "pattern/footprint/footprint_canvas.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "pattern/footprint/canvas_geometry.h"

namespace kaleidoscope::footprint {

void FootprintCanvas::Open(const PixelBox& drawn_box) {
  // The 16-byte copy reads a short row in one block that may reach up to 15
  // pixels past the row's first or last drawn one: those are unwritten too.
  const int left = std::max(drawn_box.left - (kCopyBlock_px - 1), 0);
  const int right = std::min(drawn_box.right + (kCopyBlock_px - 1), kRightmost);
  uint8_t* const canvas = canvas_.attributes().data();
  for (int row = drawn_box.top; row <= drawn_box.bottom; ++row) {
    std::memset(canvas + Offset(left, row), kUnwritten, static_cast<std::size_t>(right - left + 1));
  }
}

void FootprintCanvas::Close(const PixelBox& drawn_box) {
  drawn_box_ = drawn_box;
  const uint8_t* const canvas = canvas_.attributes().data();
  for (int row = drawn_box_.top; row <= drawn_box_.bottom; ++row) {
    const uint8_t* const pixels = canvas + Offset(0, row);
    int first = drawn_box_.left;
    int last = drawn_box_.right;
    // Eight unwritten pixels at a time while they last, then one at a time.
    constexpr uint64_t kAllUnwritten = 0x0101010101010101u * kUnwritten;
    constexpr int kWord = sizeof(uint64_t);
    const auto unwritten_word = [pixels](int x) {
      uint64_t word;
      std::memcpy(&word, pixels + x, sizeof word);
      return word == kAllUnwritten;
    };
    while (last - first + 1 >= kWord && unwritten_word(first)) first += kWord;
    while (first <= last && pixels[first] == kUnwritten) ++first;
    while (last - first + 1 >= kWord && unwritten_word(last - kWord + 1)) last -= kWord;
    while (last >= first && pixels[last] == kUnwritten) --last;
    row_first_[static_cast<std::size_t>(row)] = static_cast<int16_t>(first);
    row_last_[static_cast<std::size_t>(row)] = static_cast<int16_t>(last);
  }
}

void FootprintCanvas::CopyTo(Screen& screen, int shift_x, int shift_y, RowCopy copy) const {
  const DrawnRows rows{.canvas = canvas_.attributes().data(),
                       .first = row_first_.data(),
                       .last = row_last_.data(),
                       .top = std::max(drawn_box_.top, -shift_y),
                       .bottom = std::min(drawn_box_.bottom, kBottommost - shift_y)};
  CopyDrawnRows(rows, screen.attributes().data(), shift_x, shift_y, copy);
}

}  // namespace kaleidoscope::footprint
