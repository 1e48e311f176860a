#include "platform/graphics/line.h"

#include <algorithm>
#include <cstdlib>

#include "platform/graphics/line_walk.h"

namespace kaleidoscope {

namespace {

using line_walk::DrawOnScreen;
using line_walk::WalkLine;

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
  if (x < screen_edge::kLeft_px) {
    onto_vertical(screen_edge::kLeft_px);
  } else if (x > screen_edge::kRight_px) {
    onto_vertical(screen_edge::kRight_px);
  } else if (y < screen_edge::kTop_px) {
    onto_horizontal(screen_edge::kTop_px);
  } else {
    onto_horizontal(screen_edge::kBottom_px);
  }
}

}  // namespace

// A replaced point lands between the two ends, so a coordinate it leaves off the screen is
// off on the same side as the other end's: each end is inside after at most two
// replacements, or both ends lie beyond one edge. Four replacements therefore
// settle every line.
bool ClipLine(int& from_x, int& from_y, int& to_x, int& to_y) {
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

void DrawCrossingLine(Screen& screen, int from_x, int from_y, int to_x, int to_y,
                      uint8_t attribute) {
  if (ClipLine(from_x, from_y, to_x, to_y)) {
    DrawOnScreen(screen.attributes().data(), from_x, from_y, to_x, to_y, attribute);
  }
}

void DrawPatternedLine(Screen& screen, int16_t from_x, int16_t from_y, int16_t to_x, int16_t to_y,
                       uint8_t attribute, uint16_t pattern) {
  int x1 = from_x, y1 = from_y, x2 = to_x, y2 = to_y;
  if (!ClipLine(x1, y1, x2, y2)) return;
  WalkLine(x1, y1, x2, y2, 0, [&](int offset) {
    const int x = offset % kScreenWidth_px;
    const int y = offset / kScreenWidth_px;
    // Along the major axis every pixel is one step further from the origin.
    const int k = std::max(std::abs(x - from_x), std::abs(y - from_y));
    if (((pattern >> (15 - (k % 16))) & 1) != 0) screen.Set(x, y, attribute);
  });
}

}  // namespace kaleidoscope
