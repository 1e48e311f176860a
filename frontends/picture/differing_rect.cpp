#include "frontends/picture/differing_rect.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace kaleidoscope {

namespace {

constexpr PixelRect kWholeScreen{0, 0, kScreenWidth_px, kScreenHeight_px};

// The rows a and b agree in the columns [begin, end).
bool SameSpan(const uint8_t* a, const uint8_t* b, int begin, int end) {
  return std::memcmp(a + begin, b + begin, static_cast<std::size_t>(end - begin)) == 0;
}

// Eight columns at a time: the differing bits of two words, the first column in memory
// order in the lowest byte on a little-endian machine, in the highest on a big-endian one.
uint64_t DifferingBits(const uint8_t* a, const uint8_t* b) {
  uint64_t word_a = 0;
  uint64_t word_b = 0;
  std::memcpy(&word_a, a, sizeof word_a);
  std::memcpy(&word_b, b, sizeof word_b);
  return word_a ^ word_b;
}
int FirstByteOf(uint64_t bits) {
  return (std::endian::native == std::endian::little ? std::countr_zero(bits)
                                                     : std::countl_zero(bits)) /
         8;
}
int LastByteOf(uint64_t bits) {
  return 7 - (std::endian::native == std::endian::little ? std::countl_zero(bits)
                                                         : std::countr_zero(bits)) /
                 8;
}

// The first column in [begin, end) where the rows differ; end if none does.
int FirstDifference(const uint8_t* a, const uint8_t* b, int begin, int end) {
  int x = begin;
  for (; x + 8 <= end; x += 8) {
    if (const uint64_t bits = DifferingBits(a + x, b + x)) return x + FirstByteOf(bits);
  }
  for (; x < end; ++x) {
    if (a[x] != b[x]) return x;
  }
  return end;
}

// One past the last column in [begin, end) where the rows differ; begin if none does.
int EndOfDifferences(const uint8_t* a, const uint8_t* b, int begin, int end) {
  int x = end;
  for (; x - 8 >= begin; x -= 8) {
    if (const uint64_t bits = DifferingBits(a + x - 8, b + x - 8))
      return x - 8 + LastByteOf(bits) + 1;
  }
  for (; x > begin; --x) {
    if (a[x - 1] != b[x - 1]) return x;
  }
  return begin;
}

}  // namespace

PixelRect DifferingRect(const Screen& a, const Screen& b, const PixelRect& within) {
  const uint8_t* pa = a.attributes().data();
  const uint8_t* pb = b.attributes().data();
  const auto row_a = [&](int y) { return pa + static_cast<std::ptrdiff_t>(y) * kScreenWidth_px; };
  const auto row_b = [&](int y) { return pb + static_cast<std::ptrdiff_t>(y) * kScreenWidth_px; };
  // The first differing row from the top gives the rectangle's top and a first span,
  // the first from the bottom its bottom; a row between them can only widen the span,
  // so only its columns outside the span are compared. Across the whole width the rows
  // lie one after another, so several are compared at once, with fewer calls, before
  // the one that differs is sought row by row.
  const bool whole_rows = within.left == 0 && within.right == kScreenWidth_px;
  constexpr int kRowsAtOnce = 8;
  const auto same_rows = [&](int y) {
    return std::memcmp(row_a(y), row_b(y), std::size_t{kRowsAtOnce} * kScreenWidth_px) == 0;
  };
  int top = within.top;
  while (whole_rows && top + kRowsAtOnce <= within.bottom && same_rows(top)) top += kRowsAtOnce;
  while (top < within.bottom && SameSpan(row_a(top), row_b(top), within.left, within.right)) ++top;
  if (top == within.bottom) return {};
  PixelRect rect{FirstDifference(row_a(top), row_b(top), within.left, within.right), top,
                 EndOfDifferences(row_a(top), row_b(top), within.left, within.right), top + 1};
  int bottom = within.bottom - 1;
  while (whole_rows && bottom - kRowsAtOnce >= top && same_rows(bottom - kRowsAtOnce + 1)) {
    bottom -= kRowsAtOnce;
  }
  while (bottom > top && SameSpan(row_a(bottom), row_b(bottom), within.left, within.right)) {
    --bottom;
  }
  rect.bottom = bottom + 1;
  const auto widen_right = [&](int y) {
    if (rect.right < within.right && !SameSpan(row_a(y), row_b(y), rect.right, within.right)) {
      rect.right = EndOfDifferences(row_a(y), row_b(y), rect.right, within.right);
    }
  };
  if (whole_rows) {
    // Outside the span, the right part of a row and the left part of the next lie
    // together in memory: one comparison for both where neither differs. (The top row
    // differs nowhere outside its span.)
    for (int y = top + 1; y <= bottom; ++y) {
      const std::size_t from =
          static_cast<std::size_t>(y - 1) * kScreenWidth_px + static_cast<std::size_t>(rect.right);
      const std::size_t to =
          static_cast<std::size_t>(y) * kScreenWidth_px + static_cast<std::size_t>(rect.left);
      if (std::memcmp(pa + from, pb + from, to - from) == 0) continue;
      widen_right(y - 1);
      if (rect.left > 0 && !SameSpan(row_a(y), row_b(y), 0, rect.left)) {
        rect.left = FirstDifference(row_a(y), row_b(y), 0, rect.left);
      }
    }
    widen_right(bottom);
    return rect;
  }
  for (int y = top + 1; y <= bottom; ++y) {
    const uint8_t* ra = row_a(y);
    const uint8_t* rb = row_b(y);
    if (rect.left > within.left && !SameSpan(ra, rb, within.left, rect.left)) {
      rect.left = FirstDifference(ra, rb, within.left, rect.left);
    }
    widen_right(y);
  }
  return rect;
}

PixelRect DifferingRect(const Screen& a, const Screen& b) {
  return DifferingRect(a, b, kWholeScreen);
}

}  // namespace kaleidoscope
