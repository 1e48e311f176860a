/*
 * Scales a 640 x 480 screen of attributes to an area of w x h pixels in exact fractions.
 * GeometryOf turns the mode into a factor and an offset for each axis, and decides between two
 * methods. Below factor 1 both entry points take their result from Votes. Otherwise FitReference
 * blends colours by the area Overlaps measures, while CentreReference looks up the one screen
 * pixel under each centre.
 */
#include "support/fit_reference.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace kaleidoscope::testing {

namespace {

// A fraction kept in lowest terms with a positive denominator: Q(6, -4) becomes -3/2. Equality can
// therefore compare the fields, and operator< can cross-multiply without the sign turning round. A
// divisor must not be zero.
struct Q {
  int64_t n = 0;
  int64_t d = 1;
  Q(int64_t numerator = 0, int64_t denominator = 1) : n(numerator), d(denominator) {
    if (d < 0) n = -n, d = -d;
    const int64_t g = std::gcd(n, d);
    if (g > 1) n /= g, d /= g;
  }
  friend Q operator+(Q a, Q b) { return {a.n * b.d + b.n * a.d, a.d * b.d}; }
  friend Q operator-(Q a, Q b) { return {a.n * b.d - b.n * a.d, a.d * b.d}; }
  friend Q operator*(Q a, Q b) { return {a.n * b.n, a.d * b.d}; }
  friend Q operator/(Q a, Q b) { return {a.n * b.d, a.d * b.n}; }
  friend bool operator<(Q a, Q b) { return a.n * b.d < b.n * a.d; }
  friend bool operator==(Q a, Q b) { return a.n == b.n && a.d == b.d; }
};
// C++ division truncates toward zero, so a negative value is negated and rounded up first: -3/2
// gives -((3 + 1) / 2) = -2.
int64_t Floor(Q q) { return q.n >= 0 ? q.n / q.d : -((-q.n + q.d - 1) / q.d); }
int64_t Ceil(Q q) { return -Floor(Q(-q.n, q.d)); }

// Where the screen goes: each axis's factor and the area coordinate of the screen's
// left (top) edge, and whether the pixels are blended (factor 1 or more) or voted.
struct Geometry {
  Q fx, fy, ox, oy;
  bool voted = false;
};

Geometry GeometryOf(int w, int h, std::string_view mode) {
  const Q by_width(w, 640), by_height(h, 480);
  Geometry g;
  if (mode == "whole") {
    // Integer division: 1366 x 768 gives min(2, 1) = 1. Zero means the screen does not fit even at
    // its own size.
    const int64_t f = std::min(w / 640, h / 480);
    if (f == 0) {
      // The largest picture of whole pixels of about 4:3 that fits, centred.
      int pw = std::min(w, 640);
      // At 320 x 200 the width asks for 240 rows, too many, so ph becomes 200 and pw 266, with 27
      // columns to the left. The lower limit of 1 keeps both factors above zero, since they are
      // divided by later.
      int ph = std::max(1, pw * 3 / 4);
      if (ph > h) ph = h, pw = std::max(1, ph * 4 / 3);
      return {Q(pw, 640), Q(ph, 480), Q((w - pw) / 2), Q((h - ph) / 2), true};
    }
    g.fx = g.fy = Q(f);
  } else if (mode == "cover") {
    // The larger ratio fills the area and lets the other axis overflow: at 1366 x 768 the factor
    // is 683/320, the picture is 1024.5 high and oy is -513/4.
    g.fx = g.fy = by_height < by_width ? by_width : by_height;
  } else if (mode == "contain") {
    g.fx = g.fy = by_width < by_height ? by_width : by_height;
  } else {
    throw std::invalid_argument("mode");
  }
  if (g.fx.d == 1) {
    // Whole pixels: the left and top share of the margin or overflow, toward zero.
    g.ox = Q((w - 640 * g.fx.n) / 2);
    // fx serves for both axes because they are equal on this path. Covering 1280 x 901 at factor 2
    // gives (901 - 960) / 2 = -29, where an exact half would be -29.5.
    g.oy = Q((h - 480 * g.fx.n) / 2);
  } else {
    g.ox = (Q(w) - Q(640) * g.fx) / Q(2);
    g.oy = (Q(h) - Q(480) * g.fy) / Q(2);
  }
  g.voted = g.fx < Q(1);
  return g;
}

// For area pixel `u` of one axis: each screen pixel it overlaps and by how much.
std::vector<std::pair<int, Q>> Overlaps(int u, Q factor, Q offset, int screen_extent) {
  std::vector<std::pair<int, Q>> result;
  // The screen pixel that holds this pixel's near edge. Overlaps is called only for factors of 1
  // or more, where an area pixel touches at most two screen pixels, so the four tried are enough.
  const int64_t around = Floor((Q(u) - offset) / factor);
  for (int64_t b = around - 1; b <= around + 2; ++b) {
    if (b < 0 || b >= screen_extent) continue;
    const Q start = std::max(Q(u), offset + Q(b) * factor);
    const Q end = std::min(Q(u + 1), offset + Q(b + 1) * factor);
    // Pixels that merely touch are left out. With factor 3/2 and offset 0, u = 1 gets half from
    // screen pixel 0 and half from screen pixel 1.
    if (start < end) result.emplace_back(static_cast<int>(b), end - start);
  }
  return result;
}

// The majority winners, by area pixel; -1 where no screen pixel's far edge lies.
std::vector<int> Votes(const std::vector<uint8_t>& attributes, const ReferencePalette& colours,
                       int w, int h, const Geometry& g) {
  std::vector<std::array<int, 16>> votes(static_cast<std::size_t>(w) * h);
  std::vector<bool> voted(votes.size());
  for (int by = 0; by < 480; ++by) {
    // The ceiling less one puts a far edge that falls exactly on a boundary into the pixel before
    // it. At factor 1/2 and offset 0, rows 0 and 1 end at 1/2 and 1, and both vote in area row 0.
    const int64_t v = Ceil(g.oy + Q(by + 1) * g.fy) - 1;
    if (v < 0 || v >= h) continue;
    for (int bx = 0; bx < 640; ++bx) {
      const int64_t u = Ceil(g.ox + Q(bx + 1) * g.fx) - 1;
      if (u < 0 || u >= w) continue;
      int a = attributes[static_cast<std::size_t>(by * 640 + bx)] & 15;
      // Attributes of the same colour vote together under the lowest of them, so that a colour
      // held twice in the palette does not split its votes.
      for (int lower = 0; lower < a; ++lower) {
        if (colours[static_cast<std::size_t>(lower)] == colours[static_cast<std::size_t>(a)]) {
          a = lower;
          break;
        }
      }
      const std::size_t at = static_cast<std::size_t>(v * w + u);
      ++votes[at][static_cast<std::size_t>(a)];
      voted[at] = true;
    }
  }
  std::vector<int> winners(votes.size(), -1);
  for (std::size_t i = 0; i < votes.size(); ++i) {
    if (voted[i]) {
      // max_element returns the first maximum, so a tie goes to the lowest attribute. Without the
      // voted flag, a pixel with no votes would look like a win for attribute 0.
      winners[i] =
          static_cast<int>(std::max_element(votes[i].begin(), votes[i].end()) - votes[i].begin());
    }
  }
  return winners;
}

}  // namespace

std::vector<uint8_t> FitReference(const std::vector<uint8_t>& attributes,
                                  const ReferencePalette& colours, int w, int h,
                                  std::string_view mode, ReferenceColour bar) {
  const Geometry g = GeometryOf(w, h, mode);
  std::vector<uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
  if (g.voted) {
    const std::vector<int> winners = Votes(attributes, colours, w, h, g);
    for (std::size_t i = 0; i < winners.size(); ++i) {
      const ReferenceColour& c =
          winners[i] < 0 ? bar : colours[static_cast<std::size_t>(winners[i])];
      std::copy(c.begin(), c.end(), rgb.begin() + static_cast<std::ptrdiff_t>(3 * i));
    }
    return rgb;
  }
  // The overlaps of each column and row, over one common denominator per axis.
  const auto axis = [](int extent, Q factor, Q offset, int screen_extent, int64_t& denominator) {
    std::vector<std::vector<std::pair<int, Q>>> all;
    denominator = 1;
    for (int u = 0; u < extent; ++u) {
      all.push_back(Overlaps(u, factor, offset, screen_extent));
      // With the common denominator every overlap becomes a whole number of equal parts, and the
      // sums below need no fractions.
      for (const auto& [b, q] : all.back()) denominator = std::lcm(denominator, q.d);
    }
    return all;
  };
  int64_t lx = 1, ly = 1;
  const auto columns = axis(w, g.fx, g.ox, 640, lx);
  const auto rows = axis(h, g.fy, g.oy, 480, ly);
  // The parts in one full area pixel. If the overlaps are halves on both axes, lx and ly are 2,
  // whole is 4 and each of the four screen pixels weighs 1.
  const int64_t whole = lx * ly;
  for (int v = 0; v < h; ++v) {
    for (int u = 0; u < w; ++u) {
      std::array<int64_t, 3> sum{};
      int64_t covered = 0;
      for (const auto& [by, qy] : rows[static_cast<std::size_t>(v)]) {
        for (const auto& [bx, qx] : columns[static_cast<std::size_t>(u)]) {
          const int64_t area = qx.n * (lx / qx.d) * qy.n * (ly / qy.d);
          const ReferenceColour& c =
              colours[attributes[static_cast<std::size_t>(by * 640 + bx)] & 15];
          for (int k = 0; k < 3; ++k)
            sum[static_cast<std::size_t>(k)] += area * c[static_cast<std::size_t>(k)];
          covered += area;
        }
      }
      for (int k = 0; k < 3; ++k) {
        // What the screen leaves uncovered takes the bar colour, so the weights add up to whole
        // and the mean stays within 0 to 255. A total of 5 over a whole of 2 gives (10 + 2) / 4 =
        // 3.
        const int64_t total =
            sum[static_cast<std::size_t>(k)] + (whole - covered) * bar[static_cast<std::size_t>(k)];
        // The nearest whole value, a half upward.
        rgb[static_cast<std::size_t>((v * w + u) * 3 + k)] =
            static_cast<uint8_t>((2 * total + whole) / (2 * whole));
      }
    }
  }
  return rgb;
}

std::vector<int> CentreReference(const std::vector<uint8_t>& attributes,
                                 const ReferencePalette& colours, int w, int h,
                                 std::string_view mode) {
  const Geometry g = GeometryOf(w, h, mode);
  if (g.voted) {
    std::vector<int> winners = Votes(attributes, colours, w, h, g);
    // Pixels without votes become 0, the value for bar.
    for (int& a : winners) a = std::max(a, 0);
    return winners;
  }
  std::vector<int> result(static_cast<std::size_t>(w) * h, 0);
  for (int v = 0; v < h; ++v) {
    // The centre of row v is v + 1/2: at factor 2 and offset 0, row 3 gives 3.5 / 2, screen row 1.
    // Floor sends a centre just above the screen to -1, which is skipped and stays 0; truncation
    // would take it for row 0.
    const int64_t by = Floor((Q(2 * v + 1, 2) - g.oy) / g.fy);
    if (by < 0 || by >= 480) continue;
    for (int u = 0; u < w; ++u) {
      const int64_t bx = Floor((Q(2 * u + 1, 2) - g.ox) / g.fx);
      if (bx < 0 || bx >= 640) continue;
      result[static_cast<std::size_t>(v * w + u)] =
          attributes[static_cast<std::size_t>(by * 640 + bx)] & 15;
    }
  }
  return result;
}

}  // namespace kaleidoscope::testing
