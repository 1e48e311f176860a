/*
 * Checks the drawing layer by issuing short sequences of Graphics calls and comparing pixels,
 * palette, pen and failures with worked-out results. Recorded points and an ellipse aspect wait
 * until a drawing call uses them, and that call also moves the pen, so the order of calls is much
 * of what is tested. The TEST_F cases draw at once on the fixture's graphics screen, while the
 * mode and failure tests build their own Graphics over a ScriptedFrontend to control which mode is
 * selected. Ellipse clipping is tested one layer lower, by calling DrawEllipseOutline on a bare
 * Screen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>

#include "platform/base/failure.h"
#include "platform/graphics/ellipse.h"
#include "platform/graphics/graphics.h"
#include "support/graphics_fixture.h"

namespace kaleidoscope {
namespace {

using testing::GraphicsFixture;
using testing::ScriptedFrontend;
using Pixels = std::set<std::pair<int, int>>;

// The first mode switch only provides a screen to dirty. The pixel, palette entry and pen are then
// changed so that the second switch to the same mode has something to undo; selecting the current
// mode again must not be a shortcut that does nothing.
TEST(ScreenModeTest, TwelveGivesAClearedScreenDefaultPaletteAndFreshPen) {
  ScriptedFrontend frontend;
  Graphics graphics(frontend);
  graphics.SetScreenMode(12);
  graphics.SetFirstPoint(5, 5);
  graphics.PlotPoint(3);
  // Blue is the high byte, so this is (0, 0, 63), brighter than the default blue of attribute 1.
  graphics.SetPaletteEntry(1, 0x3F0000);
  graphics.SetScreenMode(12);
  EXPECT_EQ(graphics.ReadPixel(5, 5), 0);
  EXPECT_EQ(graphics.palette(), Palette::VgaDefault());
  EXPECT_EQ(graphics.pen(), Pen{});
  EXPECT_EQ(graphics.palette()[6], (Rgb18{42, 21, 0}));
  EXPECT_EQ(graphics.palette()[15], (Rgb18{63, 63, 63}));
  EXPECT_EQ(graphics.palette()[8], (Rgb18{21, 21, 21}));
}

TEST(ScreenModeTest, ZeroGivesAClearedTextScreenWithTheCursorTopLeft) {
  ScriptedFrontend frontend;
  Graphics graphics(frontend);
  graphics.SetScreenMode(0);
  // Writing a line fills row 0 and moves the cursor down, giving the second switch both to reset.
  // The log must show OpenText twice, because the frontend is told even when text mode is already
  // on.
  graphics.text_screen().WriteLine("old");
  graphics.SetScreenMode(0);
  EXPECT_EQ(graphics.text_screen().Row(0), std::string(80, ' '));
  EXPECT_EQ(graphics.text_screen().cursor_row(), 0);
  EXPECT_EQ(frontend.log, (std::vector<std::string>{"OpenText", "OpenText"}));
}

TEST_F(GraphicsFixture, PaletteEntryTakesRedPlus256GreenPlus65536Blue) {
  // The low byte 0x3C is red 60, the middle byte 0x28 is green 40 and the high byte 0x14 is blue
  // 20.
  graphics().SetPaletteEntry(6, 0x14283C);
  EXPECT_EQ(graphics().palette()[6], (Rgb18{60, 40, 20}));
}

TEST_F(GraphicsFixture, ClearScreenBlanksPixelsAndResetsThePen) {
  graphics().SetFirstPoint(10, 20);
  graphics().PlotPoint(9);
  // The turn angle belongs to the pen's state too, so clearing must reset it along with the
  // position and colour.
  graphics().pen().turn = TurnAngle::FromDegrees(60);
  graphics().ClearScreen();
  EXPECT_TRUE(SetPixels().empty());
  EXPECT_EQ(graphics().pen(), Pen{});
}

TEST_F(GraphicsFixture, PointsRoundHalfToEvenAndRelativePointsStackUp) {
  graphics().SetFirstPoint(2.5, 3.5);  // (2, 4)
  graphics().PlotPoint(20);            // colours above 15 become 15
  EXPECT_EQ(graphics().ReadPixel(2, 4), 15);
  EXPECT_EQ(graphics().pen().colour, 15);

  // The first point is relative to the pen, the second to the first; the
  // offsets too round half to even.
  graphics().SetFirstPointRelative(10.5, 0.5);   // (12, 4)
  graphics().SetSecondPointRelative(-2.5, 2.5);  // (10, 6)
  // The box spans (12, 4) to (10, 6), nine pixels, and the point plotted earlier at (2, 4) stays.
  // The pen ends on the second point, not on the first or on a sorted corner.
  graphics().FillBox(4, -1, 2);
  EXPECT_EQ(SetPixels(), (Pixels{{2, 4},
                                 {10, 4},
                                 {11, 4},
                                 {12, 4},
                                 {10, 5},
                                 {11, 5},
                                 {12, 5},
                                 {10, 6},
                                 {11, 6},
                                 {12, 6}}));
  EXPECT_EQ(graphics().pen().x, 10);
  EXPECT_EQ(graphics().pen().y, 6);
  EXPECT_EQ(graphics().pen().colour, 4);
}

TEST_F(GraphicsFixture, ResolvingAPointCentresThePenEvenOffTheScreen) {
  // Both values start away from 128, so the comparison below fails unless resolving the point puts
  // them back. The position is kept as given, without clamping to the screen, even though nothing
  // can be drawn there.
  graphics().pen().fx = 3;
  graphics().pen().fy = 250;
  graphics().SetFirstPoint(-50, 700);
  graphics().ErasePoint();
  EXPECT_EQ(graphics().pen(), (Pen{-50, 700, 128, 128, TurnAngle{}, 0}));
  EXPECT_TRUE(SetPixels().empty());
}

TEST_F(GraphicsFixture, EmptyPointSlotsResolveToThePen) {
  // Writing the pen's members directly moves it without recording a point, so the slots stay empty
  // for the calls below.
  graphics().pen().x = 7;
  graphics().pen().y = 8;
  graphics().PlotPoint(2);
  EXPECT_EQ(graphics().ReadPixel(7, 8), 2);
  // A second FillBox with no points is the single pixel under the pen.
  graphics().FillBox(5, -1, 2);
  EXPECT_EQ(SetPixels(), (Pixels{{7, 8}}));
  EXPECT_EQ(graphics().ReadPixel(7, 8), 5);
}

TEST_F(GraphicsFixture, FilledBoxTakesItsCornersInAnyOrderAndClipsAtTheEdges) {
  struct Case {
    int x1, y1, x2, y2;
  };
  // The four cases name the same 3 x 2 box from each pair of opposite corners, in both orders. The
  // pixels must not depend on the order, but the pen must end on the corner given second.
  for (const Case& c : {Case{1, 1, 3, 2}, Case{3, 2, 1, 1}, Case{3, 1, 1, 2}, Case{1, 2, 3, 1}}) {
    graphics().ClearScreen();
    graphics().SetFirstPoint(c.x1, c.y1);
    graphics().SetSecondPoint(c.x2, c.y2);
    graphics().FillBox(7, -1, 2);
    EXPECT_EQ(SetPixels(), (Pixels{{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}));
    EXPECT_EQ(graphics().pen().x, c.x2);
    EXPECT_EQ(graphics().pen().y, c.y2);
  }
  graphics().ClearScreen();
  graphics().SetFirstPoint(1, 477);
  // Only columns 0 to 1 and rows 477 to 479 of this box lie on the screen. Clipping limits the
  // pixels alone: the pen still goes to the unclipped corner (-20, 900).
  graphics().SetSecondPoint(-20, 900);
  graphics().FillBox(7, -1, 2);
  EXPECT_EQ(SetPixels(), (Pixels{{0, 477}, {1, 477}, {0, 478}, {1, 478}, {0, 479}, {1, 479}}));
  EXPECT_EQ(graphics().pen().x, -20);
  EXPECT_EQ(graphics().pen().y, 900);
}

TEST_F(GraphicsFixture, BoxOutlineAndLineModes) {
  graphics().SetFirstPoint(0, 0);
  graphics().SetSecondPoint(2, 2);
  // The last argument selects the shape: 0 a line, 1 an outline, 2 a filled box. The middle one is
  // the line pattern, and -1 has every bit set, so the outline is solid and only (1, 1) stays
  // blank.
  graphics().FillBox(1, -1, 1);
  EXPECT_EQ(SetPixels(), (Pixels{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}));
  graphics().ClearScreen();
  graphics().SetFirstPoint(0, 0);
  graphics().SetSecondPoint(3, 0);
  // 0xAAAA is 1010... in binary and is used from its top bit, so of the pixels 0 to 3 the first
  // and third are drawn.
  graphics().FillBox(1, 0xAAAA, 0);  // every other pixel
  EXPECT_EQ(SetPixels(), (Pixels{{0, 0}, {2, 0}}));
}

// The 7 x 7 pixels around (cx, cy), '#' where a pixel is set.
std::string Picture(const Graphics& graphics, int cx, int cy) {
  // ReadPixel returns -1 off the screen, which would show as '#', so the centre must lie at least
  // 3 pixels inside every edge.
  std::string picture;
  for (int y = cy - 3; y <= cy + 3; ++y) {
    for (int x = cx - 3; x <= cx + 3; ++x) picture += graphics.ReadPixel(x, y) != 0 ? '#' : '.';
    picture += '\n';
  }
  return picture;
}

// An empty aspect means that SetEllipseAspect is not called at all, which is a different path from
// passing 1.
struct EllipseCase {
  const char* name;
  float radius;
  std::optional<float> aspect;
  const char* picture;
};

TEST_F(GraphicsFixture, EllipsesWorkedByHand) {
  static constexpr const char* kCircle =
      ".......\n"
      "..###..\n"
      ".#...#.\n"
      ".#...#.\n"
      ".#...#.\n"
      "..###..\n"
      ".......\n";
  // An aspect up to 1 scales the vertical offsets by q, and a larger one scales the horizontal
  // offsets by 1/q. Halves round up: at q = 0.5 the offset 2 becomes 1 and the offset 1 becomes
  // 0.5, then 1, which is why the squeezed circle has full rows directly above and below the
  // centre row.
  const EllipseCase cases[] = {
      {"radius 0 is the centre", 0.0f, 0.3f,
       ".......\n"
       ".......\n"
       ".......\n"
       "...#...\n"
       ".......\n"
       ".......\n"
       ".......\n"},
      {"no aspect is a circle", 2.0f, std::nullopt, kCircle},
      {"q = 1 is a circle", 2.0f, 1.0f, kCircle},
      {"q = 0.5 squeezes the vertical axis", 2.0f, 0.5f,
       ".......\n"
       ".......\n"
       ".#####.\n"
       ".#...#.\n"
       ".#####.\n"
       ".......\n"
       ".......\n"},
      {"q = 2 squeezes the horizontal axis", 2.0f, 2.0f,
       ".......\n"
       "..###..\n"
       "..#.#..\n"
       "..#.#..\n"
       "..#.#..\n"
       "..###..\n"
       ".......\n"},
      {"q = 0 is a horizontal run", 3.0f, 0.0f,
       ".......\n"
       ".......\n"
       ".......\n"
       "#######\n"
       ".......\n"
       ".......\n"
       ".......\n"},
      {"q = infinity is a vertical run", 3.0f, std::numeric_limits<float>::infinity(),
       "...#...\n"
       "...#...\n"
       "...#...\n"
       "...#...\n"
       "...#...\n"
       "...#...\n"
       "...#...\n"},
      {"radius 2.5 rounds to 2", 2.5f, 0.0f,
       ".......\n"
       ".......\n"
       ".......\n"
       ".#####.\n"
       ".......\n"
       ".......\n"
       ".......\n"},
  };
  for (const EllipseCase& c : cases) {
    SCOPED_TRACE(c.name);
    graphics().ClearScreen();
    graphics().SetFirstPoint(100, 100);
    // The aspect has to come after the centre, since recording a point discards a waiting aspect.
    if (c.aspect) graphics().SetEllipseAspect(*c.aspect);
    graphics().DrawEllipse(c.radius, 6);
    EXPECT_EQ(Picture(graphics(), 100, 100), c.picture);
    // The picture shows only the 7 x 7 window, so the total count proves that nothing was drawn
    // outside it. Its length is 7 rows of 7 characters and a newline, 56 in all.
    EXPECT_EQ(SetPixels().size(), std::count(c.picture, c.picture + 56, '#'));
    EXPECT_EQ(graphics().pen(), (Pen{100, 100, 128, 128, TurnAngle{}, 6}));
  }
}

// An ellipse takes the same offsets from its centre wherever it lies, and
// the screen keeps exactly those that fall on it: at every edge and corner,
// just inside and just across, and wholly off the screen.
TEST(EllipseOutlineTest, AtEveryEdgeTheScreenKeepsTheOffsetsOnIt) {
  // The reference is drawn at the middle of the screen, where even radius 200 fits: rows 40 to 440
  // and columns 120 to 520. Nothing is clipped, so the offsets are complete.
  const auto offsets_of = [](int radius, float q) {
    const auto screen = std::make_unique<Screen>();
    DrawEllipseOutline(*screen, 320, 240, radius, q, 9);
    Pixels offsets;
    for (int y = 0; y < kScreenHeight_px; ++y) {
      for (int x = 0; x < kScreenWidth_px; ++x) {
        if (screen->Get(x, y) != 0) offsets.emplace(x - 320, y - 240);
      }
    }
    return offsets;
  };
  const auto screen = std::make_unique<Screen>();
  for (const float q : {1.0f, 0.3f, 2.5f, 0.0f, std::numeric_limits<float>::infinity()}) {
    for (const int radius : {0, 1, 7, 30, 200}) {
      const Pixels offsets = offsets_of(radius, q);
      // For an unsqueezed width, centre radius touches column 0 and radius - 1 crosses it by one;
      // 639 - radius and 640 - radius do the same at the right edge. The centres -radius - 1 and
      // 640 + radius put the whole ellipse outside.
      for (const int cx : {-radius - 1, -3, 0, radius - 1, radius, 320, 639 - radius, 640 - radius,
                           639, 645, 640 + radius}) {
        for (const int cy : {-radius - 1, 0, radius, 240, 479 - radius, 480 - radius, 479}) {
          SCOPED_TRACE(::testing::Message() << "q " << q << ", radius " << radius << ", centre ("
                                            << cx << ", " << cy << ")");
          // One screen serves all the cases, so the previous outline must be wiped first.
          screen->Fill(0);
          DrawEllipseOutline(*screen, cx, cy, radius, q, 9);
          Pixels expected;
          for (const auto& [dx, dy] : offsets) {
            if (Screen::Contains(cx + dx, cy + dy)) expected.emplace(cx + dx, cy + dy);
          }
          Pixels set;
          for (int y = 0; y < kScreenHeight_px; ++y) {
            for (int x = 0; x < kScreenWidth_px; ++x) {
              if (screen->Get(x, y) != 0) set.emplace(x, y);
            }
          }
          ASSERT_EQ(set, expected);
        }
      }
    }
  }
}

// The aspect 0 flattens the next ellipse into a run: (320, 238) stays unset.
TEST_F(GraphicsFixture, AnAspectHoldsForOneEllipseAndRecordingAPointDiscardsIt) {
  graphics().SetEllipseAspect(0.0f);
  // No point is recorded, so the centre is the pen's starting place, (320, 240). A circle of
  // radius 2 has its top at (320, 238), which a flattened one never reaches.
  graphics().DrawEllipse(2, 1);
  EXPECT_EQ(graphics().ReadPixel(320, 238), 0);
  graphics().DrawEllipse(2, 1);  // a circle again
  EXPECT_EQ(graphics().ReadPixel(320, 238), 1);

  struct Case {
    const char* name;
    std::function<void(Graphics&)> between;  // leaves the pen at (320, 240)
    bool discards;
  };
  const Case cases[] = {
      {"SetFirstPoint", [](Graphics& g) { g.SetFirstPoint(320, 240); }, true},
      {"SetFirstPointRelative", [](Graphics& g) { g.SetFirstPointRelative(0, 0); }, true},
      {"SetSecondPoint", [](Graphics& g) { g.SetSecondPoint(320, 240); }, true},
      {"SetSecondPointRelative", [](Graphics& g) { g.SetSecondPointRelative(0, 0); }, true},
      {"PlotPoint", [](Graphics& g) { g.PlotPoint(2); }, false},
      {"ErasePoint", [](Graphics& g) { g.ErasePoint(); }, false},
      {"FillBox", [](Graphics& g) { g.FillBox(2, -1, 2); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    graphics().ClearScreen();
    graphics().SetEllipseAspect(0.0f);
    // The call runs between setting the aspect and drawing. Those that record a point must drop
    // the aspect, and those that merely draw must leave it waiting for the ellipse.
    c.between(graphics());
    graphics().DrawEllipse(2, 1);
    EXPECT_EQ(graphics().ReadPixel(320, 238), c.discards ? 1 : 0);
    // This pixel is on the outline with or without the aspect, so it proves that the ellipse was
    // drawn at the expected centre.
    EXPECT_EQ(graphics().ReadPixel(318, 240), 1);
  }
}

// q = 0.3 is no exact product: f = round(65536 * 0.3f) = round(19660.80078125) =
// 19661, and the offset 5 becomes (19661 * 5 + 32768) >> 16 = 2, where 19660 would
// give 1. The circle of radius 30 starts with x = 0 to 5 at y = 30, so the
// column at x + 30 holds the squeezed offsets 0, 0, 1, 1, 1 and 2 on each side.
TEST_F(GraphicsFixture, TheAspectFactorIsRoundedToNearest) {
  graphics().SetFirstPoint(100, 100);
  graphics().SetEllipseAspect(0.3f);
  graphics().DrawEllipse(30, 1);
  std::set<int> column;
  for (const auto& [x, y] : SetPixels(100, 100)) {
    if (x == 30) column.insert(y);
  }
  // The 2 is a close call: 19661 * 5 + 32768 = 131073 is just past 2 * 65536 = 131072, whereas
  // 19660 would give 131068.
  EXPECT_EQ(column, (std::set<int>{-2, -1, 0, 1, 2}));
}

TEST_F(GraphicsFixture, ReadPixelGivesMinusOneOffTheScreenAndChangesNothing) {
  // This is the last pixel on the screen, so column 640 below is the first one outside.
  graphics().SetFirstPoint(639, 479);
  graphics().PlotPoint(12);
  const Pen pen = graphics().pen();
  EXPECT_EQ(graphics().ReadPixel(639, 479), 12);
  EXPECT_EQ(graphics().ReadPixel(640, 0), -1);
  EXPECT_EQ(graphics().ReadPixel(0, -1), -1);
  EXPECT_EQ(graphics().pen(), pen);
}

TEST(GraphicsFailureTest, EachFaultIsAnIllegalFunctionCall) {
  struct Case {
    const char* name;
    int mode;  // screen mode selected first, or -1 for none
    std::function<void(Graphics&)> operation;
    std::string_view message = kIllegalFunctionCall;
  };
  // Each bad value is just past a limit: attributes run from 0 to 15, a channel holds at most 63,
  // and 0x1000000 sets the first bit above the three colour bytes. The point 40000 exceeds 32767,
  // the largest signed 16-bit value, and is the one case that overrides the default message.
  const Case cases[] = {
      {"mode 1", -1, [](Graphics& g) { g.SetScreenMode(1); }},
      {"mode 13", -1, [](Graphics& g) { g.SetScreenMode(13); }},
      {"palette without a mode", -1, [](Graphics& g) { g.SetPaletteEntry(0, 0); }},
      {"palette attribute 16", 12, [](Graphics& g) { g.SetPaletteEntry(16, 0); }},
      {"palette attribute -1", 12, [](Graphics& g) { g.SetPaletteEntry(-1, 0); }},
      {"palette channel 64", 12, [](Graphics& g) { g.SetPaletteEntry(1, 64); }},
      {"palette stray bit", 12, [](Graphics& g) { g.SetPaletteEntry(1, 0x1000000); }},
      {"palette negative", 12, [](Graphics& g) { g.SetPaletteEntry(1, -1); }},
      {"FillBox mode 3", 12, [](Graphics& g) { g.FillBox(1, -1, 3); }},
      {"negative radius", 12, [](Graphics& g) { g.DrawEllipse(-1.0f, 1); }},
      {"PlotPoint in text mode", 0, [](Graphics& g) { g.PlotPoint(1); }},
      {"FillBox in text mode", 0, [](Graphics& g) { g.FillBox(1, -1, 2); }},
      {"DrawEllipse in text mode", 0, [](Graphics& g) { g.DrawEllipse(1.0f, 1); }},
      {"ReadPixel in text mode", 0, [](Graphics& g) { g.ReadPixel(0, 0); }},
      {"drawing with no mode", -1, [](Graphics& g) { g.ErasePoint(); }},
      {"ClearScreen with no mode", -1, [](Graphics& g) { g.ClearScreen(); }},
      {"point beyond 16 bits", 12, [](Graphics& g) { g.SetFirstPoint(40000, 0); }, kOverflow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new Graphics for each case keeps a mode selected by one case from reaching the next, which
    // the cases without a mode rely on.
    ScriptedFrontend frontend;
    Graphics graphics(frontend);
    if (c.mode >= 0) graphics.SetScreenMode(c.mode);
    try {
      c.operation(graphics);
      ADD_FAILURE() << "no failure";
    } catch (const RuntimeFailure& failure) {
      EXPECT_EQ(failure.what(), c.message);
    }
  }
}

TEST(GraphicsFailureTest, NoDisplayFailsModeTwelve) {
  ScriptedFrontend frontend;
  frontend.has_display = false;
  Graphics graphics(frontend);
  EXPECT_THROW(graphics.SetScreenMode(12), RuntimeFailure);
  // The failed switch must leave no mode selected, rather than claim a graphics screen that never
  // opened.
  EXPECT_EQ(graphics.mode(), ScreenMode::kNone);
}

}  // namespace
}  // namespace kaleidoscope
