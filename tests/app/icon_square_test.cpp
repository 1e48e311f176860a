// The icon's square: where it is cut, and how each resample weighs its source.
#include "app/icon_maker/icon_square.h"

#include <gtest/gtest.h>

#include <vector>

namespace kaleidoscope {
namespace {

// A square whose pixels are grey levels (red = green = blue), row-major.
SquareImage Grey(int side_px, const std::vector<int>& levels) {
  SquareImage square{.side_px = side_px, .rgb = {}};
  for (int level : levels) {
    for (int c = 0; c < 3; ++c) square.rgb.push_back(static_cast<uint8_t>(level));
  }
  return square;
}

std::vector<int> Levels(const SquareImage& square) {
  std::vector<int> levels;
  for (std::size_t i = 0; i < square.rgb.size(); i += 3) {
    EXPECT_EQ(square.rgb[i], square.rgb[i + 1]);
    EXPECT_EQ(square.rgb[i], square.rgb[i + 2]);
    levels.push_back(square.rgb[i]);
  }
  return levels;
}

TEST(IconSquareTest, CropIsCentredOnThePixelAndTakesThePalettesColours) {
  Screen screen;
  Palette palette = Palette::VgaDefault();
  palette[1] = Rgb18{63, 32, 1};
  screen.Set(8, 18, 1);    // the top-left corner of the 4-pixel square around (10, 20)
  screen.Set(10, 20, 15);  // its centre: right of and below the middle
  screen.Set(11, 21, 4);   // its bottom-right corner
  const SquareImage even = CropSquare(screen, palette, 10, 20, 4);
  ASSERT_EQ(even.side_px, 4);
  ASSERT_EQ(even.rgb.size(), 4u * 4u * 3u);
  const auto pixel = [&](const SquareImage& square, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y * square.side_px + x)) * 3;
    return std::vector<int>{square.rgb[at], square.rgb[at + 1], square.rgb[at + 2]};
  };
  EXPECT_EQ(pixel(even, 0, 0), (std::vector<int>{255, 130, 4}));
  EXPECT_EQ(pixel(even, 2, 2), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(pixel(even, 3, 3), (std::vector<int>{170, 0, 0}));
  EXPECT_EQ(pixel(even, 1, 0), (std::vector<int>{0, 0, 0}));
  // An odd side has the centre pixel in its middle.
  const SquareImage odd = CropSquare(screen, palette, 10, 20, 3);
  EXPECT_EQ(pixel(odd, 1, 1), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(pixel(odd, 2, 2), (std::vector<int>{170, 0, 0}));
}

TEST(IconSquareTest, ResampleWeighsEachSourcePixelByTheAreaItCovers) {
  struct Case {
    const char* what;
    SquareImage source;
    int side_px;
    std::vector<int> expected;
  };
  const Case cases[] = {
      // Each output pixel the mean of a 2 x 2 block, halves rounded up.
      {"halving",
       Grey(4, {10, 20, 1, 2,  //
                30, 41, 2, 2,  //
                0, 0, 255, 0,  //
                1, 1, 0, 0}),
       2,
       {25, 2, 1, 64}},
      // 3 -> 2: an output pixel covers 1 x 1, 1 x 1/2, 1/2 x 1/2 of the pixels it
      // touches, so a lone corner counts 4/9 and the lone centre 1/9 in each.
      {"corner, not a whole factor", Grey(3, {90, 0, 0, 0, 0, 0, 0, 0, 0}), 2, {40, 0, 0, 0}},
      {"centre, not a whole factor", Grey(3, {0, 0, 0, 0, 255, 0, 0, 0, 0}), 2, {28, 28, 28, 28}},
      // Enlarging by a whole factor repeats each pixel as a block.
      {"doubling", Grey(2, {1, 2, 3, 4}), 4, {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}},
      // By another factor, an output pixel astride a source edge is their mean.
      {"2 -> 3", Grey(2, {0, 90, 90, 90}), 3, {0, 45, 90, 45, 68, 90, 90, 90, 90}},
      {"same side", Grey(2, {7, 8, 9, 10}), 2, {7, 8, 9, 10}},
  };
  for (const Case& c : cases) {
    const SquareImage result = Resample(c.source, c.side_px);
    EXPECT_EQ(result.side_px, c.side_px) << c.what;
    EXPECT_EQ(Levels(result), c.expected) << c.what;
  }
}

TEST(IconSquareTest, ReductionHalvesUntilOneStepIsLeft) {
  // 8 -> 4 -> 3: one resample 8 -> 3 would weigh the pixels differently. The rows
  // are 0 and 240 in turn, so each halving leaves 120 everywhere.
  std::vector<int> stripes;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) stripes.push_back(y % 2 == 0 ? 0 : 240);
  }
  const SquareImage source = Grey(8, stripes);
  EXPECT_EQ(Levels(ReduceInSteps(source, 3)), std::vector<int>(9, 120));
  EXPECT_NE(Levels(Resample(source, 3)), std::vector<int>(9, 120));
  EXPECT_EQ(ReduceInSteps(source, 8), source);
  EXPECT_EQ(Levels(ReduceInSteps(source, 1)), std::vector<int>{120});
  EXPECT_EQ(ReduceInSteps(source, 16), Resample(source, 16));
}

}  // namespace
}  // namespace kaleidoscope
