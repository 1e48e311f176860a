#include "platform/graphics/line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "platform/graphics/line_walk.h"
#include "support/allocation_counter.h"

namespace kaleidoscope {
namespace {

using PixelSet = std::set<std::pair<int, int>>;

PixelSet SetPixels(const Screen& screen) {
  PixelSet pixels;
  const auto attributes = screen.attributes();
  const auto is_set = [](uint8_t attribute) { return attribute != 0; };
  for (auto it = std::find_if(attributes.begin(), attributes.end(), is_set); it != attributes.end();
       it = std::find_if(it + 1, attributes.end(), is_set)) {
    const auto index = static_cast<int>(it - attributes.begin());
    pixels.emplace(index % kScreenWidth_px, index / kScreenWidth_px);
  }
  return pixels;
}

// The pixels of an unclipped line as the closed formula gives them, walked from
// the end with the smaller x: minor offset floor(k * minor / major + 3/4).
PixelSet FormulaLine(int x1, int y1, int x2, int y2) {
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int dx = x2 - x1;
  const int ady = std::abs(y2 - y1);
  const int sigma = y2 < y1 ? -1 : 1;
  PixelSet pixels;
  if (ady < dx) {
    for (int k = 0; k <= dx; ++k)
      pixels.emplace(x1 + k, y1 + sigma * ((4 * k * ady + 3 * dx) / (4 * dx)));
  } else if (ady == 0) {
    pixels.emplace(x1, y1);
  } else {
    for (int k = 0; k <= ady; ++k)
      pixels.emplace(x1 + (4 * k * dx + 3 * ady) / (4 * ady), y1 + sigma * k);
  }
  return pixels;
}

class LineTest : public ::testing::Test {
 protected:
  PixelSet Draw(int from_x, int from_y, int to_x, int to_y) {
    screen_->Fill(0);
    DrawLine(*screen_, static_cast<int16_t>(from_x), static_cast<int16_t>(from_y),
             static_cast<int16_t>(to_x), static_cast<int16_t>(to_y), 7);
    return SetPixels(*screen_);
  }
  std::unique_ptr<Screen> screen_ = std::make_unique<Screen>();
};

struct LineCase {
  int from_x, from_y, to_x, to_y;
  PixelSet pixels;
};

TEST_F(LineTest, SetsThePixelsOfTheThreeQuarterBias) {
  const std::vector<LineCase> cases = {
      {0, 0, 4, 1, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {4, 1, 0, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {0, 0, 5, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
      {0, 0, 1, 4, {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}},
      {1, 4, 0, 0, {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}},
      {5, 5, 5, 5, {{5, 5}}},
      {7, 3, 3, 3, {{3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}}},
      {2, 6, 2, 3, {{2, 3}, {2, 4}, {2, 5}, {2, 6}}},
      {0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(Draw(c.from_x, c.from_y, c.to_x, c.to_y), c.pixels)
        << "(" << c.from_x << "," << c.from_y << ")-(" << c.to_x << "," << c.to_y << ")";
  }
}

TEST_F(LineTest, ClipsToTheScreen) {
  const std::vector<LineCase> cases = {
      // Across the left edge: x 0 to 10 of the row.
      {-10,
       5,
       10,
       5,
       {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 5}, {10, 5}}},
      // Both ends beyond the same edge, or missing the corner.
      {-5, 10, -1, 400, {}},
      {700, -3, 900, -40, {}},
      {100, 480, 500, 600, {}},
      {-10, 5, 5, -10, {}},
      // The edge point's 2.5 rounds away from zero to 3: (0, 3), not (0, 2).
      {10,
       5,
       -10,
       0,
       {{0, 3}, {1, 3}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 5}, {8, 5}, {9, 5}, {10, 5}}},
      // ... and -2.5 to -3: (0, 2), not (0, 3).
      {10,
       0,
       -10,
       5,
       {{0, 2}, {1, 2}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 0}, {8, 0}, {9, 0}, {10, 0}}},
      // (-1, -2) lies beyond the left and the top edge; the left one is taken first,
      // giving (0, 1) where the top edge would have given (0, 0).
      {2, 7, -1, -2, {{0, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 5}, {2, 6}, {2, 7}}},
      // Both ends off the screen: the `to` end is replaced first, at (2, 0) against
      // the unclipped `from`, and the `from` end then at (0, 3).
      {-1, 5, 6, -5, {{0, 3}, {1, 2}, {2, 1}, {2, 0}}},
      {6, -5, -1, 5, {{0, 4}, {1, 3}, {2, 2}, {3, 1}, {3, 0}}},
      // Each end beyond two edges, and still beyond the second after its first
      // replacement: four replacements, to (635, 479) and (3, 0), either way round.
      {-10, -10, 650, 490, FormulaLine(3, 0, 635, 479)},
      {650, 490, -10, -10, FormulaLine(3, 0, 635, 479)},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(Draw(c.from_x, c.from_y, c.to_x, c.to_y), c.pixels)
        << "(" << c.from_x << "," << c.from_y << ")-(" << c.to_x << "," << c.to_y << ")";
  }
}

TEST_F(LineTest, ClipsLinesBetweenTheFarthestCoordinates) {
  PixelSet row;
  for (int x = 0; x < kScreenWidth_px; ++x) row.emplace(x, 240);
  EXPECT_EQ(Draw(-32768, 240, 32767, 240), row);
  EXPECT_EQ(Draw(32767, 240, -32768, 240), row);
  EXPECT_EQ(Draw(-32768, -32768, 32767, 32767), FormulaLine(0, 0, 479, 479));
  EXPECT_EQ(Draw(32767, -32128, -32128, 32767), FormulaLine(639, 0, 160, 479));
  // x + y = -1 passes just beside the corner (0, 0).
  EXPECT_EQ(Draw(32767, -32768, -32768, 32767), PixelSet{});
  EXPECT_EQ(Draw(-32768, -32768, -32768, 32767), PixelSet{});
}

// Two facts the footprint's patches rest on: the clipped ends lie within the
// box of the unclipped ones, and where only vertical edges clip (both ends on
// the screen's rows), moving the line up or down moves its clipped ends by as
// much, and likewise for horizontal edges and moves along them.
TEST(ClipLineTest, ClippedEndsStayInTheLinesBoxAndMoveWithItAlongTheEdge) {
  std::mt19937 random(2468);
  std::uniform_int_distribution<int> any(-900, 1500);
  std::uniform_int_distribution<int> column(0, kScreenWidth_px - 1);
  std::uniform_int_distribution<int> row(0, kScreenHeight_px - 1);
  const auto clip = [](int x1, int y1, int x2, int y2) {
    std::vector<int> ends{x1, y1, x2, y2};
    if (!ClipLine(ends[0], ends[1], ends[2], ends[3])) ends.clear();
    return ends;
  };
  for (int i = 0; i < 20000; ++i) {
    const int x1 = any(random), y1 = any(random), x2 = any(random), y2 = any(random);
    const std::vector<int> ends = clip(x1, y1, x2, y2);
    if (!ends.empty()) {
      for (const int x : {ends[0], ends[2]})
        ASSERT_TRUE(x >= std::min(x1, x2) && x <= std::max(x1, x2));
      for (const int y : {ends[1], ends[3]})
        ASSERT_TRUE(y >= std::min(y1, y2) && y <= std::max(y1, y2));
    }
    // Across vertical edges only, moved by dy; across horizontal ones, by dx.
    const int r1 = row(random), r2 = row(random), c1 = column(random), c2 = column(random);
    const int dy = std::uniform_int_distribution<int>(
        -std::min(r1, r2), kScreenHeight_px - 1 - std::max(r1, r2))(random);
    const int dx = std::uniform_int_distribution<int>(
        -std::min(c1, c2), kScreenWidth_px - 1 - std::max(c1, c2))(random);
    std::vector<int> moved = clip(x1, r1, x2, r2);
    if (!moved.empty()) moved[1] += dy, moved[3] += dy;
    ASSERT_EQ(clip(x1, r1 + dy, x2, r2 + dy), moved) << x1 << "," << r1 << " " << x2 << "," << r2;
    moved = clip(c1, y1, c2, y2);
    if (!moved.empty()) moved[0] += dx, moved[2] += dx;
    ASSERT_EQ(clip(c1 + dx, y1, c2 + dx, y2), moved) << c1 << "," << y1 << " " << c2 << "," << y2;
  }
}

TEST_F(LineTest, OnScreenLinesMatchTheFormula) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> any_x(0, kScreenWidth_px - 1);
  std::uniform_int_distribution<int> any_y(0, kScreenHeight_px - 1);
  std::uniform_int_distribution<int> short_offset(-6, 6);
  for (int i = 0; i < 2000; ++i) {
    const int x1 = any_x(random), y1 = any_y(random);
    // Half long lines, half short ones near the start, which hit the row, column
    // and diagonal cases far more often.
    int x2 = any_x(random), y2 = any_y(random);
    if (i % 2 == 1) {
      x2 = std::clamp(x1 + short_offset(random), 0, kScreenWidth_px - 1);
      y2 = std::clamp(y1 + short_offset(random), 0, kScreenHeight_px - 1);
    }
    ASSERT_EQ(Draw(x1, y1, x2, y2), FormulaLine(x1, y1, x2, y2))
        << "(" << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ")";
  }
}

// The walk by coordinates visits the formula's pixels once each, in walking
// order, also for lines that lie partly or wholly off the screen.
TEST_F(LineTest, WalkingByCoordinatesVisitsTheFormulaPixelsAnywhere) {
  std::mt19937 random(4242);
  std::uniform_int_distribution<int> any(-700, 1300);
  std::uniform_int_distribution<int> short_offset(-6, 6);
  for (int i = 0; i < 2000; ++i) {
    const int x1 = any(random), y1 = any(random);
    const int x2 = i % 2 == 0 ? any(random) : x1 + short_offset(random);
    const int y2 = i % 2 == 0 ? any(random) : y1 + short_offset(random);
    std::vector<std::pair<int, int>> visited;
    line_walk::WalkLine(x1, y1, x2, y2, line_walk::WalkPoint{},
                        [&](line_walk::WalkPoint p) { visited.emplace_back(p.x, p.y); });
    const PixelSet pixels(visited.begin(), visited.end());
    ASSERT_EQ(pixels, FormulaLine(x1, y1, x2, y2))
        << "(" << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ")";
    ASSERT_EQ(pixels.size(), visited.size());
    ASSERT_EQ(visited.front().first, std::min(x1, x2));
  }
}

// The walk without a branch per pixel visits the same pixels in the same
// order: every short line, every slope of the longest lines it takes, where
// its products come closest to 2^32, and lines beyond those, which WalkLine
// walks.
TEST_F(LineTest, WalkingEvenlyVisitsWhatWalkingVisits) {
  std::vector<std::pair<int, int>> lines;
  for (int dy = -12; dy <= 12; ++dy) {
    for (int dx = -12; dx <= 12; ++dx) lines.emplace_back(dx, dy);
  }
  for (int minor = 0; minor <= 639; ++minor) {
    lines.emplace_back(639, minor);
    lines.emplace_back(-minor, 639);
  }
  for (const auto& far : {std::pair{640, 3}, std::pair{-5, -640}, std::pair{1500, -1499}}) {
    lines.push_back(far);
  }
  const auto walk = [](auto walker, int x1, int y1, int x2, int y2) {
    std::vector<std::pair<int, int>> visited;
    walker(x1, y1, x2, y2, line_walk::WalkPoint{},
           [&](line_walk::WalkPoint p) { visited.emplace_back(p.x, p.y); });
    return visited;
  };
  const auto plain = [](auto&&... arguments) { line_walk::WalkLine(arguments...); };
  const auto evenly = [](auto&&... arguments) { line_walk::WalkLineEvenly(arguments...); };
  for (const auto& [dx, dy] : lines) {
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{-7, 300}}) {
      ASSERT_EQ(walk(evenly, x, y, x + dx, y + dy), walk(plain, x, y, x + dx, y + dy))
          << "(" << x << "," << y << ") by (" << dx << "," << dy << ")";
    }
  }
  // By offsets as well.
  std::vector<int> offsets;
  line_walk::WalkLineEvenly(3, 5, 10, 1, 0, [&](int offset) { offsets.push_back(offset); });
  std::vector<int> expected;
  line_walk::WalkLine(3, 5, 10, 1, 0, [&](int offset) { expected.push_back(offset); });
  EXPECT_EQ(offsets, expected);
}

// Rows are filled by stores of several pixels at once, chosen by length: every
// length up to well past the longest such store, from either end, at both
// edges of the screen, sets exactly its own pixels.
TEST_F(LineTest, RowsOfEveryLengthSetExactlyTheirPixels) {
  for (int length = 1; length <= 40; ++length) {
    for (const int left : {0, 100, kScreenWidth_px - length}) {
      const int right = left + length - 1;
      const int y = left == 0 ? 0 : kScreenHeight_px - 1;
      ASSERT_EQ(Draw(left, y, right, y), FormulaLine(left, y, right, y)) << "length " << length;
      ASSERT_EQ(Draw(right, y, left, y), FormulaLine(left, y, right, y)) << "length " << length;
    }
  }
}

// Steep lines are drawn through a product with a rounded-up reciprocal, which
// is exact only while the numerator stays small: every slope a line on the
// screen can have is checked, going down from the top edge and up from the
// bottom edge, each row against the formula.
TEST_F(LineTest, SteepLinesOfEverySlopeMatchTheFormula) {
  screen_->Fill(0);
  constexpr uint8_t kInk = 7;
  for (int ady = 1; ady < kScreenHeight_px; ++ady) {
    for (int dx = 0; dx <= ady; ++dx) {
      for (const bool upward : {false, true}) {
        const int y1 = upward ? kScreenHeight_px - 1 : 0;
        const int sigma = upward ? -1 : 1;
        // From the end with the larger x as often as from the smaller.
        if (dx % 2 == 0) {
          DrawLine(*screen_, 0, y1, dx, y1 + sigma * ady, kInk);
        } else {
          DrawLine(*screen_, dx, y1 + sigma * ady, 0, y1, kInk);
        }
        for (int k = 0; k <= ady; ++k) {
          const int x = (4 * k * dx + 3 * ady) / (4 * ady);
          const int y = y1 + sigma * k;
          ASSERT_EQ(screen_->Get(x, y), kInk)
              << "dx " << dx << " dy " << sigma * ady << ", row " << k;
          screen_->Set(x, y, 0);
        }
      }
    }
  }
  // A pixel set off its row's formula column would still be there.
  EXPECT_EQ(SetPixels(*screen_), PixelSet{});
}

TEST_F(LineTest, EitherEndGivesTheSamePixelsWhenAtMostOneEndIsOffTheScreen) {
  std::mt19937 random(777);
  std::uniform_int_distribution<int> any_x(0, kScreenWidth_px - 1);
  std::uniform_int_distribution<int> any_y(0, kScreenHeight_px - 1);
  std::uniform_int_distribution<int> near(-1000, 1000);
  std::uniform_int_distribution<int> far(-32768, 32767);
  for (int i = 0; i < 1500; ++i) {
    const int x1 = any_x(random), y1 = any_y(random);
    const int x2 = i % 2 == 0 ? near(random) : far(random);
    const int y2 = i % 2 == 0 ? near(random) : far(random);
    ASSERT_EQ(Draw(x1, y1, x2, y2), Draw(x2, y2, x1, y1))
        << "(" << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ")";
  }
}

TEST_F(LineTest, PatternCountsFromTheUnclippedFromEnd) {
  const auto draw_patterned = [&](int from_x, int to_x, uint16_t pattern) {
    screen_->Fill(0);
    DrawPatternedLine(*screen_, static_cast<int16_t>(from_x), 0, static_cast<int16_t>(to_x), 0, 7,
                      pattern);
    return SetPixels(*screen_);
  };
  EXPECT_EQ(draw_patterned(20, 0, 0x8000), (PixelSet{{20, 0}, {4, 0}}));
  EXPECT_EQ(draw_patterned(-10, 30, 0x8000), (PixelSet{{6, 0}, {22, 0}}));
  EXPECT_EQ(draw_patterned(0, 5, 0xA000), (PixelSet{{0, 0}, {2, 0}}));
  EXPECT_EQ(draw_patterned(0, 20, 0xFFFF), FormulaLine(0, 0, 20, 0));
}

TEST_F(LineTest, AllocatesNothing) {
  const testing::AllocationCount before = testing::AllocationsSoFar();
  DrawLine(*screen_, 10, 10, 300, 11, 3);
  DrawLine(*screen_, 10, 10, 11, 300, 3);
  DrawLine(*screen_, -500, 7000, 32767, -32768, 3);
  DrawPatternedLine(*screen_, -500, 70, 700, 300, 3, 0xF0F0);
  EXPECT_EQ(testing::AllocationsSoFar() - before, 0);
}

}  // namespace
}  // namespace kaleidoscope
