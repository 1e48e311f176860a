#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "pattern/seed_picture.h"
#include "platform/base/numbers.h"
#include "support/graphics_fixture.h"

namespace kaleidoscope {
namespace {

using testing::GraphicsFixture;

constexpr uint32_t kMultiplier = 16'598'013;
constexpr uint32_t kIncrement = 12'820'163;
constexpr uint32_t kStateMask = 0xFF'FFFF;
constexpr uint32_t kOneState = 1u << 24;  // the state that stands for u = 1

uint32_t Forward(uint32_t state, int steps) {
  for (int i = 0; i < steps; ++i) state = (state * kMultiplier + kIncrement) & kStateMask;
  return state;
}

// The state from which the `draw`-th next draw (0 = the very next one) yields
// the state `target`, that is u = target / 2^24.
uint32_t StateBefore(uint32_t target, int draw) {
  uint32_t inverse = kMultiplier;  // Newton's iteration doubles the correct low bits each time
  for (int i = 0; i < 5; ++i) inverse *= 2u - kMultiplier * inverse;
  for (int i = 0; i <= draw; ++i) target = ((target - kIncrement) * inverse) & kStateMask;
  return target;
}

float U(uint32_t state) { return static_cast<float>(state) / 16'777'216.0f; }
int16_t Rounded(double scale, uint32_t state, double offset) {
  return ToInteger(scale * U(state) + offset);
}

class SeedPictureTest : public GraphicsFixture {
 protected:
  void DrawElementFrom(uint32_t state) {
    services().random().set_state(state);
    DrawSeedElement(graphics(), services().random());
  }
  int At(int x, int y) const { return runtime_->graphics.ReadPixel(x, y); }
};

TEST_F(SeedPictureTest, EachKindMakesItsDrawsAndTakesTheRoundedColour) {
  // The first draw picks the kind, the second the colour; both round half to even.
  struct Case {
    const char* what;
    uint32_t state;  // before the element
    int kind_draws;  // draws the element makes in all
    int colour;      // -1: whatever the second draw gives
  };
  const Case cases[] = {
      {"u = 0 is kind 0, a nest", StateBefore(0, 0), 11, -1},
      {"u = 0.25 is kind 2 (1.5 to 2), a nest", StateBefore(kOneState / 4, 0), 11, -1},
      {"u = 3/6 is kind 3, a nest", StateBefore(kOneState / 2, 0), 11, -1},
      {"u = 0.75 is kind 4 (4.5 to 4), a box", StateBefore(kOneState / 4 * 3, 0), 6, -1},
      {"u = 5/6 is kind 5, a ribbon", StateBefore(kOneState / 6 * 5, 0), 7, -1},
      {"the largest u is kind 6, a ribbon", StateBefore(kStateMask, 0), 7, -1},
      {"colour u = 0.25: col 4.5, colour 4", StateBefore(kOneState / 4, 1), 0, 4},
      {"colour u = 0.75: col 11.5, colour 12", StateBefore(kOneState / 4 * 3, 1), 0, 12},
      {"colour u = 0: colour 1", StateBefore(0, 1), 0, 1},
      {"colour the largest u: 15", StateBefore(kStateMask, 1), 0, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawElementFrom(c.state);
    if (c.kind_draws != 0) {
      EXPECT_EQ(services().random().state(), Forward(c.state, c.kind_draws));
    }
    const int colour = c.colour >= 0 ? c.colour : ToInteger(14.0 * U(Forward(c.state, 2)) + 1.0);
    EXPECT_EQ(graphics().pen().colour, colour);
  }
}

TEST_F(SeedPictureTest, ABoxElementFillsFromP1ToP2AfterErasingTheCentre) {
  // A box element (kind draw 0.75) that keeps clear of (46, 40), drawn over attribute 9.
  uint32_t state = StateBefore(kOneState / 4 * 3, 0);
  int left = 0, right = 0, top = 0, bottom = 0, p2x = 0, p2y = 0;
  for (;; state = StateBefore(Forward(state, 1) - 1, 0)) {
    ASSERT_EQ(Rounded(6, Forward(state, 1), 0), 4);
    const int p1x = 46 + Rounded(92, Forward(state, 3), -46);
    const int p1y = 40 + Rounded(80, Forward(state, 4), -40);
    p2x = p1x + Rounded(92, Forward(state, 5), -46);
    p2y = p1y + Rounded(80, Forward(state, 6), -40);
    left = std::min(p1x, p2x), right = std::max(p1x, p2x);
    top = std::min(p1y, p2y), bottom = std::max(p1y, p2y);
    if (left > 46 || right < 46 || top > 40 || bottom < 40) break;
  }
  graphics().screen().Fill(9);
  DrawElementFrom(state);
  const int colour = ToInteger(14.0 * U(Forward(state, 2)) + 1.0);
  for (int y = 0; y < kScreenHeight_px; ++y) {
    for (int x = 0; x < kScreenWidth_px; ++x) {
      const bool in_box = x >= left && x <= right && y >= top && y <= bottom;
      const int expected = in_box ? colour : (x == 46 && y == 40 ? 0 : 9);
      ASSERT_EQ(At(x, y), expected) << x << "," << y;
    }
  }
  EXPECT_EQ(graphics().pen().x, p2x);
  EXPECT_EQ(graphics().pen().y, p2y);
  EXPECT_EQ(graphics().pen().fx, kPenFractionCentre);
}

TEST_F(SeedPictureTest, ARibbonAtTurnAngleZeroIsElevenStrokesSteppingDiagonally) {
  // Ribbons whose angle draw rounds to 0: strokes of x2 pixels down (up for a
  // negative x2), each starting one pixel right of and below the last.
  bool seen_down = false, seen_up = false;
  for (uint32_t angle_state = 0; angle_state < kOneState / 720 && !(seen_down && seen_up);
       ++angle_state) {
    const uint32_t state = StateBefore(angle_state, 6);
    const int kind = Rounded(6, Forward(state, 1), 0);
    const int x2 = Rounded(92, Forward(state, 5), -46);
    if (kind < 5 || x2 == 0 || (x2 > 0 ? seen_down : seen_up)) continue;
    (x2 > 0 ? seen_down : seen_up) = true;
    SCOPED_TRACE(x2);
    graphics().screen().Fill(0);
    DrawElementFrom(state);
    const int colour = ToInteger(14.0 * U(Forward(state, 2)) + 1.0);
    const int sx = 46 + Rounded(92, Forward(state, 3), -46);
    const int sy = 40 + Rounded(80, Forward(state, 4), -40);
    std::set<std::pair<int, int>> expected;
    for (int k = 0; k <= 10; ++k) {
      for (int d = 0; d <= std::abs(x2); ++d) expected.emplace(sx + k, sy + k + (x2 > 0 ? d : -d));
      expected.emplace(sx + k + 1, sy + k + 1);
    }
    std::erase_if(expected, [](const auto& p) { return !Screen::Contains(p.first, p.second); });
    EXPECT_EQ(SetPixels(), expected);
    for (const auto& [x, y] : expected) ASSERT_EQ(At(x, y), colour);
    EXPECT_EQ(graphics().pen().x, sx + 11);
    EXPECT_EQ(graphics().pen().y, sy + 11);
    EXPECT_EQ(services().random().state(), Forward(state, 7));
  }
  EXPECT_TRUE(seen_down && seen_up);
}

TEST_F(SeedPictureTest, ANestIsCentredOnItsOwnPointAndLeavesThePenThere) {
  // Kind u = 0.25: a nest whose centre comes from draws 8 and 9, not 3 and 4.
  const uint32_t state = StateBefore(kOneState / 4, 0);
  DrawElementFrom(state);
  const int mx = 46 + Rounded(92, Forward(state, 8), -46);
  const int my = 40 + Rounded(80, Forward(state, 9), -40);
  const int radius = Rounded(30, Forward(state, 7), 0);
  EXPECT_EQ(graphics().pen().x, mx);
  EXPECT_EQ(graphics().pen().y, my);
  const int colour = ToInteger(14.0 * U(Forward(state, 2)) + 1.0);
  EXPECT_EQ(At(mx, my), colour);  // the radius-0 ellipse
  // The outermost ellipse reaches the radius on its long axis, and nothing lies beyond it.
  int reach = 0;
  for (const auto& [dx, dy] : SetPixels(mx, my))
    reach = std::max({reach, std::abs(dx), std::abs(dy)});
  EXPECT_EQ(reach, radius);
}

TEST(EllipseNestAspectTest, TheQuotientInSinglePrecisionAndInfinityForAZeroDenominator) {
  EXPECT_EQ(EllipseNestAspect(0.5f, 0.25f), 2.0f);
  EXPECT_EQ(EllipseNestAspect(0.0f, 0.25f), 0.0f);
  EXPECT_EQ(EllipseNestAspect(1.0f / 3, 1.0f / 3), 1.0f);
  EXPECT_EQ(EllipseNestAspect(0.1f, 0.3f), static_cast<float>(double{0.1f} / double{0.3f}));
  EXPECT_EQ(EllipseNestAspect(0.75f, 0.0f), std::numeric_limits<float>::infinity());
}

TEST_F(SeedPictureTest, ThePictureSitsOnAWhiteBoxAndEndsAtTurnAngleZero) {
  // Elements never draw in attribute 0, so a zero left in the box (other than
  // the erased centre) would be a pixel the background missed; and the
  // background alone never fills column 93 or row 81.
  for (const uint32_t hundredths : {0u, 4'320'000u, 4'321'200u, 6'000'000u, 8'639'999u}) {
    SCOPED_TRACE(hundredths);
    graphics().screen().Fill(0);
    frontend_.hundredths = hundredths;
    DrawSeedPicture(runtime());
    int zeros_in_box = 0, zeros_beyond_column_92 = 0, zeros_beyond_row_80 = 0;
    for (int y = 0; y <= 80; ++y) {
      for (int x = 0; x <= 92; ++x) zeros_in_box += (At(x, y) == 0 && !(x == 46 && y == 40));
      zeros_beyond_column_92 += At(93, y) == 0;
    }
    for (int x = 0; x <= 92; ++x) zeros_beyond_row_80 += At(x, 81) == 0;
    EXPECT_EQ(zeros_in_box, 0);
    EXPECT_GT(zeros_beyond_column_92, 0);
    EXPECT_GT(zeros_beyond_row_80, 0);
    EXPECT_EQ(graphics().pen().turn, TurnAngle::FromDegrees(0));
  }
}

}  // namespace
}  // namespace kaleidoscope
