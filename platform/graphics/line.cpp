#include "platform/graphics/line.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace kaleidoscope {

namespace {

constexpr int kLeftEdge = 0;
constexpr int kRightEdge = kScreenWidth_px - 1;
constexpr int kTopEdge = 0;
constexpr int kBottomEdge = kScreenHeight_px - 1;

bool BeyondSameEdge(int x1, int y1, int x2, int y2) {
  return (x1 < kLeftEdge && x2 < kLeftEdge) || (x1 > kRightEdge && x2 > kRightEdge) ||
         (y1 < kTopEdge && y2 < kTopEdge) || (y1 > kBottomEdge && y2 > kBottomEdge);
}

// numerator / denominator to the nearest integer, halves away from zero.
int64_t RoundQuotient(int64_t numerator, int64_t denominator) {
  const bool negative = (numerator < 0) != (denominator < 0);
  const int64_t n = std::llabs(numerator);
  const int64_t d = std::llabs(denominator);
  const int64_t magnitude = (2 * n + d) / (2 * d);
  return negative ? -magnitude : magnitude;
}

// Moves (x, y) along the line towards (other_x, other_y) onto the first edge it
// lies beyond, in the order left, right, top, bottom. The caller has made sure
// the two points are not beyond the same edge, so no denominator is 0. The new
// coordinate lies between the two old ones, so it stays within 16 bits, and the
// products of 17-bit differences fit easily in 64 bits.
void MoveOntoEdge(int& x, int& y, int other_x, int other_y) {
  const auto onto_vertical = [&](int edge) {
    y = static_cast<int>(y + RoundQuotient(int64_t{edge - x} * (other_y - y), other_x - x));
    x = edge;
  };
  const auto onto_horizontal = [&](int edge) {
    x = static_cast<int>(x + RoundQuotient(int64_t{edge - y} * (other_x - x), other_y - y));
    y = edge;
  };
  if (x < kLeftEdge) {
    onto_vertical(kLeftEdge);
  } else if (x > kRightEdge) {
    onto_vertical(kRightEdge);
  } else if (y < kTopEdge) {
    onto_horizontal(kTopEdge);
  } else {
    onto_horizontal(kBottomEdge);
  }
}

// Clips the line to the screen; false when nothing of it is drawn. A replaced
// point lands between the two ends, so a coordinate it leaves off the screen is
// off on the same side as the other end's: each end is inside after at most two
// replacements, or both ends lie beyond one edge. Four replacements therefore
// settle every line.
bool Clip(int& from_x, int& from_y, int& to_x, int& to_y) {
  constexpr int kMaxReplacements = 4;
  for (int step = 0; step <= kMaxReplacements; ++step) {
    const bool to_inside = Screen::Contains(to_x, to_y);
    if (to_inside && Screen::Contains(from_x, from_y)) return true;
    if (BeyondSameEdge(from_x, from_y, to_x, to_y)) return false;
    if (!to_inside) {
      MoveOntoEdge(to_x, to_y, from_x, from_y);
    } else {
      MoveOntoEdge(from_x, from_y, to_x, to_y);
    }
  }
  return false;
}

// Calls visit(offset) with offset = y * kScreenWidth_px + x for every pixel
// (x, y) of the line, walking from the end with the smaller x. The minor
// coordinate of pixel k is floor(k * minor / major + 3/4); the walk keeps
// 4 * (k * minor) + 3 * major minus the multiples of 4 * major already stepped
// over, so it needs no division. minor <= major, so the minor coordinate
// advances by at most one per pixel. The walk steps the offset itself, one row
// or one column at a time, so a pixel costs no multiplication. Always inlined,
// so that the visitor's state stays in registers: through a reference, every
// pixel store could alias it and force it to be read again.
template <typename Visit>
[[gnu::always_inline]] inline void WalkLine(int x1, int y1, int x2, int y2, Visit&& visit) {
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int dx = x2 - x1;
  const int ady = std::abs(y2 - y1);
  const int row_step = y2 < y1 ? -kScreenWidth_px : kScreenWidth_px;
  int offset = y1 * kScreenWidth_px + x1;
  if (ady < dx) {
    int error = 3 * dx;
    for (int k = 0; k <= dx; ++k, ++offset) {
      visit(offset);
      error += 4 * ady;
      if (error >= 4 * dx) {
        error -= 4 * dx;
        offset += row_step;
      }
    }
  } else {
    int error = 3 * ady;
    for (int k = 0; k <= ady; ++k, offset += row_step) {
      visit(offset);
      error += 4 * dx;
      if (error >= 4 * ady) {
        error -= 4 * ady;
        ++offset;
      }
    }
  }
}

// Sets the pixels of a line whose ends both lie on the screen.
[[gnu::always_inline]] inline void DrawOnScreen(uint8_t* pixels, int x1, int y1, int x2, int y2,
                                                uint8_t attribute) {
  if (y1 == y2) {
    // A row: the walk would set every pixel from the smaller x to the larger.
    uint8_t* const row = pixels + y1 * kScreenWidth_px + std::min(x1, x2);
    const int count = std::abs(x2 - x1) + 1;
    constexpr int kShortRun = 16;  // shorter runs are cheaper stored than sent to memset
    if (count > kShortRun) {
      std::memset(row, attribute, static_cast<std::size_t>(count));
    } else {
      for (int i = 0; i < count; ++i) row[i] = attribute;
    }
    return;
  }
  WalkLine(x1, y1, x2, y2, [pixels, attribute](int offset) { pixels[offset] = attribute; });
}

// A line with an end off the screen that may cross it: out of the way of the
// lines on the screen, which need none of the clipper's state.
[[gnu::noinline]] void DrawCrossingLine(uint8_t* pixels, int x1, int y1, int x2, int y2,
                                        uint8_t attribute) {
  if (Clip(x1, y1, x2, y2)) DrawOnScreen(pixels, x1, y1, x2, y2, attribute);
}

}  // namespace

void DrawAnyLine(Screen& screen, int16_t from_x, int16_t from_y, int16_t to_x, int16_t to_y,
                 uint8_t attribute) {
  uint8_t* const pixels = screen.attributes().data();
  // Most lines lie on the screen, and most of the others wholly beyond one of
  // its edges (the tiles at the borders): both are told here, so that only
  // the few lines that cross an edge pay for the clipper.
  if (Screen::Contains(from_x, from_y) && Screen::Contains(to_x, to_y)) {
    DrawOnScreen(pixels, from_x, from_y, to_x, to_y, attribute);
  } else if (!BeyondSameEdge(from_x, from_y, to_x, to_y)) {
    DrawCrossingLine(pixels, from_x, from_y, to_x, to_y, attribute);
  }
}

void DrawPatternedLine(Screen& screen, int16_t from_x, int16_t from_y, int16_t to_x, int16_t to_y,
                       uint8_t attribute, uint16_t pattern) {
  int x1 = from_x, y1 = from_y, x2 = to_x, y2 = to_y;
  if (!Clip(x1, y1, x2, y2)) return;
  WalkLine(x1, y1, x2, y2, [&](int offset) {
    const int x = offset % kScreenWidth_px;
    const int y = offset / kScreenWidth_px;
    // Along the major axis every pixel is one step further from the origin.
    const int k = std::max(std::abs(x - from_x), std::abs(y - from_y));
    if (((pattern >> (15 - (k % 16))) & 1) != 0) screen.Set(x, y, attribute);
  });
}

}  // namespace kaleidoscope
