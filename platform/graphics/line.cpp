#include "platform/graphics/line.h"

#include <cstdlib>
#include <utility>

namespace kaleidoscope {

namespace {

constexpr int kLeftEdge = 0;
constexpr int kRightEdge = kScreenWidth_px - 1;
constexpr int kTopEdge = 0;
constexpr int kBottomEdge = kScreenHeight_px - 1;

bool Inside(int x, int y) { return Screen::Contains(x, y); }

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
// the two points are not beyond the same edge, so no denominator is 0.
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

// Clips the line to the screen; false when nothing of it is drawn. Each
// replacement puts a point on an edge, so a point needs at most two, and a
// line that survives four is inside.
bool Clip(int& from_x, int& from_y, int& to_x, int& to_y) {
  constexpr int kMaxReplacements = 4;
  for (int step = 0; step <= kMaxReplacements; ++step) {
    const bool to_inside = Inside(to_x, to_y);
    if (to_inside && Inside(from_x, from_y)) return true;
    if (BeyondSameEdge(from_x, from_y, to_x, to_y)) return false;
    if (!to_inside) {
      MoveOntoEdge(to_x, to_y, from_x, from_y);
    } else {
      MoveOntoEdge(from_x, from_y, to_x, to_y);
    }
  }
  return false;
}

template <bool kPatterned>
void Draw(Screen& screen, int from_x, int from_y, int to_x, int to_y, uint8_t attribute,
          uint16_t pattern) {
  // The pattern counts from the unclipped `from` end, so remember where that was.
  const int origin_x = from_x;
  const int origin_y = from_y;
  if (!Clip(from_x, from_y, to_x, to_y)) return;
  int x1 = from_x, y1 = from_y, x2 = to_x, y2 = to_y;
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int64_t dx = x2 - x1;
  const int64_t ady = std::abs(y2 - y1);
  const int sigma = y2 < y1 ? -1 : 1;
  const auto set = [&](int x, int y) {
    if constexpr (kPatterned) {
      const int k = std::max(std::abs(x - origin_x), std::abs(y - origin_y));
      if (((pattern >> (15 - (k % 16))) & 1) == 0) return;
    }
    screen.Set(x, y, attribute);
  };
  if (ady < dx) {
    for (int64_t k = 0; k <= dx; ++k) {
      const auto step = static_cast<int>((4 * k * ady + 3 * dx) / (4 * dx));
      set(static_cast<int>(x1 + k), y1 + sigma * step);
    }
  } else {
    for (int64_t k = 0; k <= ady; ++k) {
      const int step = ady == 0 ? 0 : static_cast<int>((4 * k * dx + 3 * ady) / (4 * ady));
      set(x1 + step, static_cast<int>(y1 + sigma * k));
    }
  }
}

}  // namespace

void DrawLine(Screen& screen, int from_x, int from_y, int to_x, int to_y, uint8_t attribute) {
  Draw<false>(screen, from_x, from_y, to_x, to_y, attribute, 0xFFFF);
}

void DrawPatternedLine(Screen& screen, int from_x, int from_y, int to_x, int to_y,
                       uint8_t attribute, uint16_t pattern) {
  Draw<true>(screen, from_x, from_y, to_x, to_y, attribute, pattern);
}

}  // namespace kaleidoscope
