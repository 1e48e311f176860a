// The fitting rule: the layout of each mode, and the painter's pixels against the
// rule written out apart in exact fractions (tests/support/fit_reference.h), on
// a screen of random attributes, where every pixel that can blend does.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "frontends/picture/fit_layout.h"
#include "frontends/picture/fit_mode.h"
#include "frontends/picture/fit_painter.h"
#include "support/allocation_counter.h"
#include "support/fit_reference.h"

namespace kaleidoscope {
namespace {

// The tests below loop over this list, so a mode added here is also held against the reference.
constexpr FitMode kModes[] = {FitMode::kCover, FitMode::kContain, FitMode::kWhole};

// The reading is exact: another case, a trailing space or line end, the empty string and an
// unknown word give no mode at all, and none falls back to the default.
TEST(FitMode, NamesReadBackAndNothingElseReads) {
  for (const FitMode mode : kModes) EXPECT_EQ(ParseFitMode(FitModeName(mode)), mode);
  for (const char* wrong : {"", "Cover", "fill", "cover ", "whole\n"}) {
    EXPECT_EQ(ParseFitMode(wrong), std::nullopt) << wrong;
  }
  EXPECT_EQ(kDefaultFitMode, FitMode::kCover);
}

TEST(FitLayout, FactorsOffsetsAndWhatThePictureShowsIn) {
  struct Case {
    int width, height;
    FitMode mode;
    // In these cases whole factors use kSquares and carry a scale, enlargements by a fraction use
    // kArea, and reductions use kMajority. The last two have scale 0.
    FitSampling sampling;
    int scale;
    // An axis holds three whole numbers: the units in one output pixel, the picture's start in
    // those units, and the units in one screen pixel. For {8, 1920, 18} the picture starts at 1920
    // / 8 = 240 and a screen pixel is 18 / 8 = 2.25 wide. A negative start, as with -180, means
    // that the picture overflows and is cut off there.
    FitAxis x, y;
    PixelRect picture;
  };
  using S = FitSampling;
  using M = FitMode;
  for (const Case& c : {
           // Three times the screen, its middle 1080 rows.
           Case{1920, 1080, M::kCover, S::kSquares, 3, {1, 0, 3}, {1, -180, 3}, {0, 0, 1920, 1080}},
           // 9/4: 1440 x 1080 with bars of 240, in units of 1/8 pixel.
           Case{1920,
                1080,
                M::kContain,
                S::kArea,
                0,
                {8, 1920, 18},
                {8, 0, 18},
                {240, 0, 1680, 1080}},
           Case{1920,
                1080,
                M::kWhole,
                S::kSquares,
                2,
                {1, 320, 2},
                {1, 60, 2},
                {320, 60, 1600, 1020}},
           Case{2560, 1440, M::kCover, S::kSquares, 4, {1, 0, 4}, {1, -240, 4}, {0, 0, 2560, 1440}},
           Case{1280, 720, M::kCover, S::kSquares, 2, {1, 0, 2}, {1, -120, 2}, {0, 0, 1280, 720}},
           // An odd overflow or margin: the extra pixel goes to the right and the bottom.
           Case{1280, 959, M::kCover, S::kSquares, 2, {1, 0, 2}, {1, 0, 2}, {0, 0, 1280, 959}},
           Case{1281, 961, M::kWhole, S::kSquares, 2, {1, 0, 2}, {1, 0, 2}, {0, 0, 1280, 960}},
           Case{1920, 1081, M::kCover, S::kSquares, 3, {1, 0, 3}, {1, -179, 3}, {0, 0, 1920, 1081}},
           // 1366 / 640 = 683/320; the rows start a quarter pixel into a screen row.
           Case{1366,
                768,
                M::kCover,
                S::kArea,
                0,
                {640, 0, 1366},
                {640, -82080, 1366},
                {0, 0, 1366, 768}},
           // A fractional margin: 480.75 rows, an eighth of a pixel of bar above and below.
           Case{641,
                481,
                M::kContain,
                S::kArea,
                0,
                {1280, 0, 1282},
                {1280, 160, 1282},
                {0, 0, 641, 481}},
           Case{200, 150, M::kCover, S::kMajority, 0, {32, 0, 10}, {32, 0, 10}, {0, 0, 200, 150}},
           Case{639,
                479,
                M::kWhole,
                S::kMajority,
                0,
                {640, 0, 639},
                {480, 0, 479},
                {0, 0, 639, 479}},
           Case{600,
                300,
                M::kWhole,
                S::kMajority,
                0,
                {640, 64000, 400},
                {480, 0, 300},
                {100, 0, 500, 300}},
           Case{1, 1, M::kContain, S::kMajority, 0, {1280, 0, 2}, {1280, 160, 2}, {0, 0, 1, 1}},
       }) {
    const FitLayout layout = LayoutToFit(c.width, c.height, c.mode);
    const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + " " +
                             std::string(FitModeName(c.mode));
    EXPECT_EQ(layout.sampling, c.sampling) << name;
    EXPECT_EQ(layout.scale, c.scale) << name;
    EXPECT_EQ(layout.x, c.x) << name;
    EXPECT_EQ(layout.y, c.y) << name;
    EXPECT_EQ(layout.picture, c.picture) << name;
  }
  // An area without width or height gives the default layout in full, so callers can meet such a
  // size without a check of their own.
  EXPECT_EQ(LayoutToFit(0, 480, FitMode::kCover), FitLayout{});
  EXPECT_TRUE(LayoutToFit(-1, -1, FitMode::kWhole).picture.empty());
}

// Holds one random screen in the two forms the tests need: Screen and Palette for the painter, and
// plain attributes and colours for the reference. The plain forms are copied in SetUp, so a test
// that changes the screen afterwards can no longer compare with the reference.
class FitPainting : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 random(23);
    for (uint8_t& a : screen->attributes()) a = static_cast<uint8_t>(random() % 16);
    // This has to come before the loop that copies the colours; otherwise the reference would
    // still see two different ones.
    palette[9] = palette[12];  // two attributes of one colour vote together
    for (int a = 0; a < 16; ++a) {
      const Rgb24 c = ToRgb24(palette[a]);
      colours[static_cast<std::size_t>(a)] = {c.red, c.green, c.blue};
    }
    attributes.assign(screen->attributes().begin(), screen->attributes().end());
  }

  std::vector<uint32_t> Paint(FitPainter& painter, uint32_t bar = kBlackXrgb) const {
    const FitLayout& layout = painter.layout();
    // The buffer starts with a value whose top byte is not zero. Painted pixels have zero there,
    // so one that was left out cannot pass for a painted one.
    std::vector<uint32_t> pixels(static_cast<std::size_t>(layout.width_px) * layout.height_px,
                                 0xDEADBEEF);
    painter.Paint(*screen, palette,
                  XrgbBuffer{pixels.data(), static_cast<std::ptrdiff_t>(layout.width_px) * 4}, bar);
    return pixels;
  }

  std::unique_ptr<Screen> screen = std::make_unique<Screen>();
  Palette palette = Palette::VgaDefault();
  testing::ReferencePalette colours{};
  std::vector<uint8_t> attributes;
};

TEST_F(FitPainting, EveryPixelOfTodaysScreensMatchesTheExactReference) {
  const std::pair<int, int> sizes[] = {{1920, 1080}, {1366, 768}, {1440, 900}, {2560, 1080},
                                       {1080, 1920}, {800, 600},  {641, 481},  {200, 150}};
  for (const auto& [width, height] : sizes) {
    for (const FitMode mode : kModes) {
      FitPainter painter(width, height, mode);
      // The whole area is painted in one call and compared channel by channel with the exact
      // fractions. No tolerance is allowed, not even a single step.
      const std::vector<uint32_t> painted = Paint(painter);
      const std::vector<uint8_t> expected =
          testing::FitReference(attributes, colours, width, height, FitModeName(mode), {0, 0, 0});
      int differing = 0;
      int worst_step = 0;
      for (std::size_t i = 0; i < painted.size(); ++i) {
        const Rgb24 got = Rgb24Of(painted[i]);
        // The 8-bit channels are widened to int before the subtraction, so a step can be negative.
        const int steps[] = {got.red - expected[3 * i], got.green - expected[3 * i + 1],
                             got.blue - expected[3 * i + 2]};
        bool differs = (painted[i] >> 24) != 0;
        for (const int step : steps) {
          differs = differs || step != 0;
          worst_step = std::max(worst_step, std::abs(step));
        }
        differing += differs ? 1 : 0;
      }
      // Differences are counted and reported once for each size and mode. The worst step tells a
      // rounding slip of 1 from a picture that is wrong altogether.
      EXPECT_EQ(differing, 0) << width << "x" << height << " " << FitModeName(mode)
                              << ": the worst channel is off by " << worst_step;
    }
  }
}

TEST_F(FitPainting, BarsTakeTheCallersColourAndBlendWhereThePictureEdgeCrossesAPixel) {
  // contain at 641 x 481: 480.75 rows, an eighth of a pixel of bar in the first row.
  const uint32_t bar = 0x204060;
  FitPainter painter(641, 481, FitMode::kContain);
  const std::vector<uint32_t> painted = Paint(painter, bar);
  // The bar is given to the reference as separate channels, 0x204060 being red 0x20, green 0x40
  // and blue 0x60. An eighth of a row at the top edge has to blend this colour, and not black,
  // with the screen.
  const std::vector<uint8_t> expected =
      testing::FitReference(attributes, colours, 641, 481, "contain", {0x20, 0x40, 0x60});
  for (std::size_t i = 0; i < painted.size(); ++i) {
    ASSERT_EQ(Rgb24Of(painted[i]),
              (Rgb24{expected[3 * i], expected[3 * i + 1], expected[3 * i + 2]}))
        << "pixel " << i % 641 << ", " << i / 641;
  }
  FitPainter whole_painter(1920, 1080, FitMode::kWhole);
  const std::vector<uint32_t> whole = Paint(whole_painter, bar);
  // At scale 2 the margins are 320 columns and 60 rows, so the first and the last pixel lie wholly
  // in the bars and keep the exact colour.
  EXPECT_EQ(whole[0], bar);
  EXPECT_EQ(whole[1080 * 1920 - 1], bar);
}

TEST_F(FitPainting, APartPaintsAsTheWholeDoesThereAndNothingElse) {
  for (const FitMode mode : kModes) {
    for (const auto& [width, height] :
         {std::pair{1366, 768}, std::pair{1920, 1080}, std::pair{200, 150}}) {
      FitPainter painter(width, height, mode);
      const std::vector<uint32_t> whole = Paint(painter);
      std::vector<uint32_t> part(whole.size(), 0xDEADBEEF);
      // The edges are odd on purpose: they do not fall on the borders of the enlarged screen
      // pixels, so the painter has to start and stop in the middle of one.
      const PixelRect rect{37, 11, width - 5, height / 2};
      // Here the buffer stands for the whole area and the rectangle only limits what is written.
      // Everything outside must still hold the filling value.
      painter.Paint(*screen, palette,
                    XrgbBuffer{part.data(), static_cast<std::ptrdiff_t>(width) * 4}, rect);
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const std::size_t i = static_cast<std::size_t>(y * width + x);
          const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
          ASSERT_EQ(part[i], inside ? whole[i] : 0xDEADBEEF)
              << FitModeName(mode) << " " << width << "x" << height << " at " << x << ", " << y;
        }
      }
      // A target of the part alone, and one beyond the area's corner.
      for (const PixelRect& alone : {rect, PixelRect{-3, -2, 10, 10}}) {
        std::vector<uint32_t> pixels(static_cast<std::size_t>(alone.width() * alone.height()),
                                     0xDEADBEEF);
        // PaintPart differs in where the buffer starts: its first pixel is the part's left top
        // corner, not that of the area. For the part at (-3, -2), area pixel (0, 0) is therefore
        // at row 2, column 3.
        painter.PaintPart(*screen, palette,
                          XrgbBuffer{pixels.data(), std::ptrdiff_t{alone.width()} * 4}, alone);
        for (int y = alone.top; y < alone.bottom; ++y) {
          for (int x = alone.left; x < alone.right; ++x) {
            // Positions beyond the area have no picture and no bar, so the painter must leave them
            // as they were.
            const bool in_area = x >= 0 && y >= 0 && x < width && y < height;
            ASSERT_EQ(pixels[static_cast<std::size_t>((y - alone.top) * alone.width() +
                                                      (x - alone.left))],
                      in_area ? whole[static_cast<std::size_t>(y * width + x)] : 0xDEADBEEF)
                << FitModeName(mode) << " " << width << "x" << height << " part at " << x << ", "
                << y;
          }
        }
      }
    }
  }
}

TEST_F(FitPainting, AStrideLeavesThePaddingAloneAndPaintingAllocatesNothing) {
  FitPainter painter(1366, 768, FitMode::kContain);
  const int stride_px = 1400;
  std::vector<uint32_t> padded(static_cast<std::size_t>(stride_px) * 768, 0xDEADBEEF);
  // The plain picture is made before the count is taken, because Paint allocates the vector it
  // returns.
  const std::vector<uint32_t> plain = Paint(painter);
  const testing::AllocationCount before = testing::AllocationsSoFar();
  // The stride is given in bytes and leaves 34 unused pixels after each row of 1366, which must
  // keep their filling.
  painter.Paint(*screen, palette, XrgbBuffer{padded.data(), stride_px * 4});
  // Nothing but the call to Paint stands between the two readings, so a difference can only come
  // from painting.
  EXPECT_EQ(testing::AllocationsSoFar() - before, 0);
  for (int y = 0; y < 768; ++y) {
    for (int x = 0; x < stride_px; ++x) {
      const uint32_t expected =
          x < 1366 ? plain[static_cast<std::size_t>(y * 1366 + x)] : 0xDEADBEEF;
      ASSERT_EQ(padded[static_cast<std::size_t>(y * stride_px + x)], expected) << x << ", " << y;
    }
  }
}

TEST_F(FitPainting, AttributesAreTheScreenPixelUnderEachCentreOrTheMajority) {
  const std::pair<int, int> sizes[] = {
      {1366, 768}, {641, 481}, {1920, 1080}, {200, 150}, {600, 300}};
  for (const auto& [width, height] : sizes) {
    for (const FitMode mode : kModes) {
      FitPainter painter(width, height, mode);
      // The filling lies outside the attributes 0 to 15, so a pixel that was not written differs
      // from each value the reference can give.
      std::vector<uint8_t> painted(static_cast<std::size_t>(width) * height, 0xEE);
      painter.PaintAttributes(*screen, palette, painted.data(), width, {0, 0, width, height});
      const std::vector<int> expected =
          testing::CentreReference(attributes, colours, width, height, FitModeName(mode));
      int differing = 0;
      for (std::size_t i = 0; i < painted.size(); ++i) differing += painted[i] != expected[i];
      EXPECT_EQ(differing, 0) << width << "x" << height << " " << FitModeName(mode);
    }
  }
}

TEST_F(FitPainting, AChangeOfTheScreenChangesOnlyTheAreaItTouches) {
  // The changed part is 7 x 3 pixels near the middle of the screen, since cover cuts off the edges
  // and a change there could go unseen.
  const PixelRect changed{300, 230, 307, 233};  // shown in every mode
  for (const FitMode mode : kModes) {
    for (const auto& [width, height] :
         {std::pair{1366, 768}, std::pair{1920, 1080}, std::pair{200, 150}, std::pair{641, 481}}) {
      FitPainter painter(width, height, mode);
      // Painted anew for each size, because the changes to the screen add up from one pass to the
      // next.
      const std::vector<uint32_t> before = Paint(painter);
      std::vector<uint8_t> attributes_before(static_cast<std::size_t>(width) * height);
      painter.PaintAttributes(*screen, palette, attributes_before.data(), width,
                              {0, 0, width, height});
      for (int y = changed.top; y < changed.bottom; ++y) {
        for (int x = changed.left; x < changed.right; ++x) {
          // Adding 5 and taking the remainder by 16 gives each pixel another attribute, whatever
          // it was, and keeps it in range.
          screen->Set(x, y, static_cast<uint8_t>((screen->Get(x, y) + 5) % 16));
        }
      }
      const std::vector<uint32_t> after = Paint(painter);
      std::vector<uint8_t> attributes_after(attributes_before.size());
      painter.PaintAttributes(*screen, palette, attributes_after.data(), width,
                              {0, 0, width, height});
      // The area may be larger than what changed but must not be smaller. Both outputs are held to
      // it, the blended colours and the attributes.
      const PixelRect touched = painter.AreaTouchedBy(changed);
      bool any_change = false;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const std::size_t i = static_cast<std::size_t>(y * width + x);
          const bool differs = before[i] != after[i] || attributes_before[i] != attributes_after[i];
          any_change = any_change || differs;
          const bool inside =
              x >= touched.left && x < touched.right && y >= touched.top && y < touched.bottom;
          ASSERT_TRUE(inside || !differs) << FitModeName(mode) << " " << width << "x" << height
                                          << ": " << x << ", " << y << " changed outside";
        }
      }
      // Without this the test would also pass if the change never reached the picture.
      EXPECT_TRUE(any_change) << FitModeName(mode) << " " << width << "x" << height;
      EXPECT_TRUE(painter.AreaTouchedBy({}).empty());
    }
  }
}

TEST_F(FitPainting, AnEmptyAreaPaintsNothing) {
  uint32_t pixel = 0xDEADBEEF;
  // The buffer is a single pixel, so a painter without an area, whether made by default or with a
  // width of 0, must return before it writes even the first one.
  FitPainter().Paint(*screen, palette, XrgbBuffer{&pixel, 4});
  FitPainter(0, 10, FitMode::kCover).Paint(*screen, palette, XrgbBuffer{&pixel, 4});
  EXPECT_EQ(pixel, 0xDEADBEEF);
}

}  // namespace
}  // namespace kaleidoscope
