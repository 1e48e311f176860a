#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "driver/credits.h"
#include "driver/program.h"
#include "pattern/kaleidoscope_tiling.h"
#include "pattern/seed_picture.h"
#include "pattern/turtle/turtle.h"
#include "pattern/wedge_capture.h"
#include "pattern/wedge_half_width.h"
#include "support/allocation_counter.h"
#include "support/graphics_fixture.h"
#include "support/instant_drawing.h"

namespace kaleidoscope {
namespace {

using testing::GraphicsFixture;
using testing::Key;
using testing::kInstantDrawing;
using testing::ScriptedFrontend;
using Pixel = std::pair<int, int>;

class TilingTest : public GraphicsFixture {
 protected:
  // Paints the seed box with colour(x, y), captures it and assembles the row strings.
  void CaptureSeed(const std::function<int(int, int)>& colour) {
    for (int y = 0; y <= 80; ++y) {
      for (int x = 0; x <= 92; ++x)
        graphics().screen().Set(x, y, static_cast<uint8_t>(colour(x, y)));
    }
    CaptureFromScreen();
  }
  void CaptureFromScreen() {
    seed_ = graphics().screen();
    CaptureWedge(graphics());
    AssembleWedgeRowStrings(rows_);
  }
  int Seed(int x, int y) const { return seed_.Get(x, y); }
  // A blank screen and a pen freshly placed at (x, y) under turn angle `degrees`.
  void PlacePen(int x, int y, int degrees) {
    graphics().screen().Fill(0);
    RunTurtle(graphics(), "TA" + std::to_string(degrees));
    graphics().SetFirstPoint(x, y);
    graphics().ErasePoint();
  }
  std::map<Pixel, int> Drawn() const {
    std::map<Pixel, int> drawn;
    for (const auto& pixel : SetPixels()) {
      drawn[pixel] = runtime_->graphics.screen().Get(pixel.first, pixel.second);
    }
    return drawn;
  }

  Screen seed_;
  WedgeRowStrings rows_;
};

// The pixels x1 to x2 of row y, all in `colour`.
std::map<Pixel, int> RowOfPixels(int y, int x1, int x2, int colour) {
  std::map<Pixel, int> row;
  for (int x = x1; x <= x2; ++x) row[{x, y}] = colour;
  return row;
}

TEST_F(TilingTest, RowStringsWrapTheFragmentInMovesBackToTheCentreColumn) {
  struct Case {
    int row;
    const char* fragment;
    HalfWedge half;
    const char* row_string;
    std::map<Pixel, int> pixels;  // drawn from (100, 100 + row) under turn angle 0
  };
  const Case cases[] = {
      {2,
       "c3 r2 c5 r1 ",
       HalfWedge::kTrue,
       "bl1 c3 r2 c5 r1  bd blbl1",
       {{{99, 102}, 3}, {{100, 102}, 3}, {{101, 102}, 5}, {{102, 102}, 5}}},
      {2,
       "c3 l2 c5 l1 ",
       HalfWedge::kMirror,
       "br1 c3 l2 c5 l1  bd brbr1",
       {{{101, 102}, 3}, {{100, 102}, 3}, {{99, 102}, 5}, {{98, 102}, 5}}},
      {0, "c9 r1 ", HalfWedge::kTrue, "bl0 c9 r1  bd blbl0", {{{100, 100}, 9}, {{101, 100}, 9}}},
      // The widest row, 45 either side of the centre column and one more.
      {80, "c15 r91 ", HalfWedge::kTrue, "bl45 c15 r91  bd blbl45", RowOfPixels(180, 55, 146, 15)},
  };
  Text row_string("a longer text that the row string replaces entirely");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row_string);
    AssembleRowString(c.row, c.fragment, c.half, row_string);
    EXPECT_EQ(row_string, c.row_string);
    PlacePen(100, 100 + c.row, 0);
    RunTurtle(graphics(), row_string.view());
    EXPECT_EQ(Drawn(), c.pixels);
    EXPECT_EQ(graphics().pen().x, 100);
    EXPECT_EQ(graphics().pen().y, 101 + c.row);
  }
}

TEST_F(TilingTest, AStraightPassRedrawsTheWedgeWithOneExtraPixelPerRow) {
  // Pass 1 (true rows at 0 degrees) opens downwards; pass 6 (mirrored rows at
  // 180 degrees) opens upwards. Each sets the seed pixel (46 + j, i) at the
  // place given, and repeats the row's last colour one pixel further right.
  frontend_.hundredths = 4'321'234;
  DrawSeedPicture(runtime());
  CaptureFromScreen();
  struct Case {
    const char* what;
    int degrees;
    const std::array<Text, kWedgeRows>& rows;
    int sign_of_i;
  };
  const Case cases[] = {{"true at 0", 0, rows_.true_rows, +1},
                        {"mirror at 180", 180, rows_.mirror_rows, -1}};
  constexpr int kCx = 300, kCy = 240;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlacePen(kCx, kCy, c.degrees);
    DrawHalfWedge(graphics(), c.rows, 120);
    std::map<Pixel, int> expected;
    for (int i = 0; i < kWedgeRows; ++i) {
      const int h = WedgeHalfWidth(i);
      for (int j = -h; j <= h; ++j) expected[{kCx + j, kCy + c.sign_of_i * i}] = Seed(46 + j, i);
      expected[{kCx + h + 1, kCy + c.sign_of_i * i}] = Seed(46 + h, i);
    }
    std::erase_if(expected, [](const auto& entry) { return entry.second == 0; });
    EXPECT_EQ(Drawn(), expected);
    EXPECT_EQ(graphics().pen(),
              (Pen{kCx, kCy, 128, 128, TurnAngle::FromDegrees(120), graphics().pen().colour}));
  }
}

TEST_F(TilingTest, TurnedPassesLeaveTheirRoundingInThePen) {
  // Pass 1, "bu81 TA-60", pass 2 under 300 degrees, "bu81 TA0".
  struct Case {
    const char* what;
    std::function<int(int, int)> colour;
    int dy;
    int fx, fy;
  };
  const Case cases[] = {
      {"one-pixel runs", [](int x, int) { return 1 + x % 2; }, -4, 104, 70},
      {"one-colour rows", [](int, int y) { return 1 + y % 15; }, 0, 104, 153},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CaptureSeed(c.colour);
    PlacePen(300, 240, 0);
    DrawHalfWedge(graphics(), rows_.true_rows, -60);
    DrawHalfWedge(graphics(), rows_.mirror_rows, 0);
    EXPECT_EQ(graphics().pen().x, 300);
    EXPECT_EQ(graphics().pen().y, 240 + c.dy);
    EXPECT_EQ(graphics().pen().fx, c.fx);
    EXPECT_EQ(graphics().pen().fy, c.fy);
  }
}

TEST_F(TilingTest, ATileHasTrueCopiesAt0120And240AndMirrorsBetween) {
  // Seed: left of the centre column 1, the column 3, right of it 2. Deep in
  // each 60-degree sector the copy shows which way round it was drawn.
  CaptureSeed([](int x, int) { return x < 46 ? 1 : x == 46 ? 3 : 2; });
  PlacePen(320, 240, 0);
  DrawKaleidoscope(graphics(), rows_, 320, 240);
  for (int copy = 0; copy < 6; ++copy) {
    const double theta = copy * std::numbers::pi / 3;
    const bool mirrored = copy % 2 == 1;
    for (const int j : {-15, 15}) {
      // (dx, dy) turned counter-clockwise on the screen, whose y grows downwards.
      const double dx = mirrored ? -j : j, dy = 55;
      const int x =
          320 + static_cast<int>(std::lround(dx * std::cos(theta) + dy * std::sin(theta)));
      const int y =
          240 + static_cast<int>(std::lround(-dx * std::sin(theta) + dy * std::cos(theta)));
      EXPECT_EQ(graphics().ReadPixel(x, y), j < 0 ? 1 : 2) << copy * 60 << " degrees, j = " << j;
    }
  }
  EXPECT_EQ(graphics().pen().turn, TurnAngle::FromDegrees(360));
}

TEST_F(TilingTest, TwentyOneTilesOnAStaggeredGridInEveryCall) {
  // After a tile the pen stands where its passes left it, which is the same
  // offset from every centre; the polls after the tiles show where they were.
  frontend_.hundredths = 3'000'000;
  DrawSeedPicture(runtime());
  CaptureFromScreen();
  PlacePen(320, 240, 0);
  DrawKaleidoscope(graphics(), rows_, 320, 240);
  const int drift_x = graphics().pen().x - 320, drift_y = graphics().pen().y - 240;
  const Pen drift_pen = graphics().pen();

  std::vector<Pen> after_tiles;
  frontend_.on_poll = [&] { after_tiles.push_back(graphics().pen()); };
  RunTurtle(graphics(), "TA0");  // as the seed picture leaves it
  EXPECT_FALSE(TileKaleidoscopes(runtime(), DrawPace{}));
  EXPECT_FALSE(TileKaleidoscopes(
      runtime(), DrawPace{}));  // from turn angle 360; the stagger starts at 0 again
  ASSERT_EQ(after_tiles.size(), 42u);
  for (std::size_t tile = 0; tile < 42; ++tile) {
    const int row = static_cast<int>(tile % 21 / 3);
    const int cx = static_cast<int>(tile % 3) * 276 + (row % 2 == 1 ? 138 : 0);
    const int cy = row * 80;
    SCOPED_TRACE(tile);
    EXPECT_EQ(after_tiles[tile].x, cx + drift_x);
    EXPECT_EQ(after_tiles[tile].y, cy + drift_y);
    EXPECT_EQ(after_tiles[tile].fx, drift_pen.fx);
    EXPECT_EQ(after_tiles[tile].fy, drift_pen.fy);
    EXPECT_EQ(after_tiles[tile].turn, TurnAngle::FromDegrees(360));
  }
}

TEST_F(TilingTest, ASecondWallpaperAllocatesNothing) {
  frontend_.hundredths = 3'000'000;
  DrawSeedPicture(runtime());
  CaptureWedge(graphics());
  EXPECT_FALSE(TileKaleidoscopes(runtime(), DrawPace{}));
  frontend_.log.reserve(frontend_.log.size() + 100);  // the script's own log of the polls
  const testing::AllocationCount before = testing::AllocationsSoFar();
  EXPECT_FALSE(TileKaleidoscopes(runtime(), DrawPace{}));
  EXPECT_EQ(testing::AllocationsSoFar() - before, 0);
}

TEST(TilingKeyTest, AKeyDuringTheFirstTileEndsTheProgramAfterThatTile) {
  constexpr uint32_t kClock = 1'234'500;
  ScriptedFrontend frontend;
  frontend.hundredths = kClock;
  frontend.keys.push_back(Key('q'));
  std::vector<uint8_t> at_first_poll;
  frontend.on_poll = [&] {
    if (at_first_poll.empty()) {
      at_first_poll.assign(frontend.screen->attributes().begin(),
                           frontend.screen->attributes().end());
    }
  };
  EXPECT_EQ(RunProgram(frontend, kInstantDrawing), 0);
  EXPECT_EQ(frontend.polls, 1);
  EXPECT_EQ(frontend.text_lines,
            (std::vector<std::string>{std::string(kCreditLine1), std::string(kCreditLine2)}));

  // The screen at the poll is the seed picture with exactly one whole tile at (0, 0).
  ScriptedFrontend quiet;
  quiet.hundredths = kClock;
  const auto runtime = std::make_unique<Runtime>(quiet);
  runtime->graphics.SetScreenMode(12);
  DrawSeedPicture(*runtime);
  CaptureWedge(runtime->graphics);
  WedgeRowStrings rows;
  AssembleWedgeRowStrings(rows);
  DrawKaleidoscope(runtime->graphics, rows, 0, 0);
  EXPECT_TRUE(std::ranges::equal(at_first_poll, runtime->graphics.screen().attributes()));
}

}  // namespace
}  // namespace kaleidoscope
