// The pixels of a line whose ends both lie on the screen, for the line
// drawer: inline, so that the turtle's moves on the screen are drawn without a
// call. Nothing here clips; callers make sure both ends lie on the screen, or
// walk by points.
//
//   WalkLine(0, 0, 4, 1, pixels, [](uint8_t* pixel) { *pixel = 7; });
//   DrawOnScreen(pixels, 0, 0, 4, 1, 7);   // the same pixels
//   DrawSteepLine(pixels, 0, 0, 1, 4, 7);  // as WalkLine(0, 0, 1, 4, ...) would
//   WalkLineEvenly(0, 0, 4, 1, pixels, [](uint8_t* pixel) { *pixel = 7; });  // as WalkLine
//   WalkLine(-5, 0, 4, 1, WalkPoint{}, [](WalkPoint p) { Use(p.x, p.y); });  // off it too
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/frontend/screen.h"

namespace kaleidoscope::line_walk {

// A pixel by its coordinates, as the position of a walk over a line that may
// reach past the screen, whose pixels the caller sorts out itself.
struct WalkPoint {
  int x = 0;
  int y = 0;
};

// Where a walk starts, and its steps of one column right and of `rows` rows
// down: for an offset (a pointer to the screen's first pixel, or 0) in the
// screen's row order, and for a point.
template <typename Offset>
[[gnu::always_inline]] inline Offset WalkStart(Offset origin, int x, int y) {
  return origin + (y * kScreenWidth_px + x);
}
[[gnu::always_inline]] inline WalkPoint WalkStart(WalkPoint origin, int x, int y) {
  return {origin.x + x, origin.y + y};
}
template <typename Offset>
[[gnu::always_inline]] inline void StepColumn(Offset& at) {
  ++at;
}
[[gnu::always_inline]] inline void StepColumn(WalkPoint& at) { ++at.x; }
template <typename Offset>
[[gnu::always_inline]] inline void StepRows(Offset& at, int rows) {
  at += rows * kScreenWidth_px;
}
[[gnu::always_inline]] inline void StepRows(WalkPoint& at, int rows) { at.y += rows; }

// Calls visit(position) for every pixel (x, y) of the line, walking from the
// end with the smaller x, where the position is origin + y * kScreenWidth_px
// + x for an offset and (x, y) moved by the origin for a WalkPoint. The minor
// coordinate of pixel k is floor(k * minor / major + 3/4); the walk keeps
// 4 * (k * minor) + 3 * major minus the multiples of 4 * major already stepped
// over, so it needs no division. minor <= major, so the minor coordinate
// advances by at most one per pixel. The walk steps the position itself, one
// row or one column at a time, so a pixel costs no multiplication, and counts
// the pixels down, so that inlined into the turtle's loop its state still
// fits in registers. Always inlined, so that the visitor's state stays in
// registers too: through a reference, every pixel store could alias it and
// force it to be read again.
template <typename Position, typename Visit>
[[gnu::always_inline]] inline void WalkLine(int x1, int y1, int x2, int y2, Position origin,
                                            Visit&& visit) {
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int dx = x2 - x1;
  const int ady = std::abs(y2 - y1);
  const int row_step = y2 < y1 ? -1 : 1;
  Position at = WalkStart(origin, x1, y1);
  if (ady < dx) {
    int error = 3 * dx;
    for (int left = dx; left >= 0; --left, StepColumn(at)) {
      visit(at);
      error += 4 * ady;
      if (error >= 4 * dx) {
        error -= 4 * dx;
        StepRows(at, row_step);
      }
    }
  } else {
    int error = 3 * ady;
    for (int left = ady; left >= 0; --left, StepRows(at, row_step)) {
      visit(at);
      error += 4 * dx;
      if (error >= 4 * ady) {
        error -= 4 * ady;
        StepColumn(at);
      }
    }
  }
}

// Lines of at most this many pixels take this many stores, the ones past the
// line's end repeating its last pixel. Most of the turtle's runs are this
// short, and their lengths vary from one to the next, so a loop over their
// pixels would end mispredicted nearly every time; a few stores more cost less.
inline constexpr int kFixedPixels = 4;

// 2^32 / (4 * major), rounded up, for every major a line on the screen can
// have along either axis (0 for 0, a single pixel).
inline constexpr std::array<uint64_t, kScreenWidth_px> kWalkReciprocals = [] {
  std::array<uint64_t, kScreenWidth_px> reciprocals{};
  for (std::size_t major = 1; major < reciprocals.size(); ++major) {
    const uint64_t divisor = 4 * major;
    reciprocals[major] = ((uint64_t{1} << 32) + divisor - 1) / divisor;
  }
  return reciprocals;
}();

// Sets the pixels of a steep line (|dy| >= |dx|) whose ends both lie on the
// screen: one pixel per row, in column floor((4k * dx + 3 * ady) / (4 * ady))
// from the end with the smaller x, as WalkLine sets them. The turtle's turned
// runs are all such lines, of every length and slope, so WalkLine's minor
// steps, a comparison per pixel, are mispredicted time and again; here the
// quotient is the top half of a product with the rounded-up reciprocal, and
// only the loop's end is a branch. The product is exact: with numerator N and
// divisor D it exceeds N / D by less than N / 2^32, which keeps it below the
// next integer while N * D < 2^32, and on the screen N * D stays below
// 16 * 480^3 < 2^31.
[[gnu::always_inline]] inline void DrawSteepLine(uint8_t* pixels, int x1, int y1, int x2, int y2,
                                                 uint8_t attribute) {
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int ady = std::abs(y2 - y1);
  const std::ptrdiff_t row_step = y2 < y1 ? -kScreenWidth_px : kScreenWidth_px;
  const uint64_t reciprocal = kWalkReciprocals[static_cast<std::size_t>(ady)];
  uint64_t column = reciprocal * static_cast<uint64_t>(3 * ady);
  const uint64_t column_step = reciprocal * static_cast<uint64_t>(4 * (x2 - x1));
  // Offsets rather than pointers in the fixed stores, since the rows past the
  // end may lie off the screen.
  if (ady < kFixedPixels) {
    const std::ptrdiff_t last = y2 * kScreenWidth_px + x2;
    std::ptrdiff_t row = y1 * kScreenWidth_px + x1;
    for (int k = 0; k < kFixedPixels; ++k, row += row_step, column += column_step) {
      const std::ptrdiff_t at = row + static_cast<std::ptrdiff_t>(column >> 32);
      pixels[k <= ady ? at : last] = attribute;
    }
    return;
  }
  uint8_t* row = pixels + (y1 * kScreenWidth_px + x1);
  for (int left = ady; left >= 0; --left, row += row_step, column += column_step) {
    row[column >> 32] = attribute;
  }
}

// A position moved by `columns` right and `rows` down from `start`.
template <typename Offset>
[[gnu::always_inline]] inline Offset WalkMove(Offset start, int columns, int rows) {
  return start + (rows * kScreenWidth_px + columns);
}
[[gnu::always_inline]] inline WalkPoint WalkMove(WalkPoint start, int columns, int rows) {
  return {start.x + columns, start.y + rows};
}

// As WalkLine, with no branch per pixel, for lines that reach less than
// kScreenWidth_px pixels along each axis (longer ones are WalkLine's): the
// minor coordinate of pixel k, floor((4k * minor + 3 * major) / (4 * major)),
// is the top half of a product with the rounded-up reciprocal, as in
// DrawSteepLine, which is exact while the numerator times the divisor stays
// below 2^32, and it stays below 4 * 639 * 640 * 4 * 639 < 2^32. Walks whose
// length varies from one to the next, a few pixels each, are mispredicted at
// nearly every minor step of WalkLine; here only the loop's end is a branch.
template <typename Position, typename Visit>
[[gnu::always_inline]] inline void WalkLineEvenly(int x1, int y1, int x2, int y2, Position origin,
                                                  Visit&& visit) {
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int dx = x2 - x1;
  const int ady = std::abs(y2 - y1);
  if (dx >= kScreenWidth_px || ady >= kScreenWidth_px) [[unlikely]] {
    return WalkLine(x1, y1, x2, y2, origin, visit);
  }
  const int row_step = y2 < y1 ? -1 : 1;
  const bool steep = ady >= dx;
  const int major = steep ? ady : dx;
  const uint64_t reciprocal = kWalkReciprocals[static_cast<std::size_t>(major)];
  uint64_t minor = reciprocal * static_cast<uint64_t>(3 * major);
  const uint64_t minor_step = reciprocal * static_cast<uint64_t>(4 * (steep ? dx : ady));
  const Position start = WalkStart(origin, x1, y1);
  for (int k = 0; k <= major; ++k, minor += minor_step) {
    const auto off_axis = static_cast<int>(minor >> 32);
    visit(steep ? WalkMove(start, off_axis, k * row_step)
                : WalkMove(start, k, off_axis * row_step));
  }
}

// Two stores of a word of `attribute`, at `row` and ending at the row's last
// pixel, overlapping where the row is shorter than two words.
template <typename Word>
[[gnu::always_inline]] inline void StoreWordPair(uint8_t* row, int count, uint8_t attribute) {
  const auto word = static_cast<Word>(0x0101010101010101u * attribute);
  std::memcpy(row, &word, sizeof word);
  std::memcpy(row + count - static_cast<int>(sizeof word), &word, sizeof word);
}

// Sets `count` (at least 1) pixels from `row` on, without a loop over them:
// up to kFixedPixels, the fixed stores; up to sixteen, a pair of 4- or 8-pixel
// words; longer rows, memset.
[[gnu::always_inline]] inline void FillRow(uint8_t* row, int count, uint8_t attribute) {
  constexpr int kLongestPair = 16;
  if (count <= kFixedPixels) {
    for (int i = 0; i < kFixedPixels; ++i) row[std::min(i, count - 1)] = attribute;
  } else if (count > kLongestPair) {
    std::memset(row, attribute, static_cast<std::size_t>(count));
  } else if (count <= 2 * kFixedPixels) {
    StoreWordPair<uint32_t>(row, count, attribute);
  } else {
    StoreWordPair<uint64_t>(row, count, attribute);
  }
}

// Sets the pixels of a line whose ends both lie on the screen.
[[gnu::always_inline]] inline void DrawOnScreen(uint8_t* pixels, int x1, int y1, int x2, int y2,
                                                uint8_t attribute) {
  if (y1 == y2) {
    // A row: the walk would set every pixel from the smaller x to the larger.
    FillRow(pixels + y1 * kScreenWidth_px + std::min(x1, x2), std::abs(x2 - x1) + 1, attribute);
    return;
  }
  if (std::abs(y2 - y1) >= std::abs(x2 - x1)) {
    DrawSteepLine(pixels, x1, y1, x2, y2, attribute);
    return;
  }
  // On the screen every line reaches less than kScreenWidth_px along each axis.
  WalkLineEvenly(x1, y1, x2, y2, pixels, [attribute](uint8_t* pixel) { *pixel = attribute; });
}

}  // namespace kaleidoscope::line_walk
