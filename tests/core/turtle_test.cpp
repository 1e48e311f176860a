#include "pattern/turtle/turtle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pattern/footprint/draw_recording.h"
#include "pattern/footprint/record_run_rows.h"
#include "pattern/footprint/record_turtle_program.h"
#include "pattern/footprint/run_rows.h"
#include "pattern/footprint/turtle_program.h"
#include "pattern/footprint/turtle_recording.h"
#include "platform/base/failure.h"
#include "platform/graphics/line.h"
#include "support/allocation_counter.h"
#include "support/scripted_frontend.h"

namespace kaleidoscope {
namespace {

using Pixels = std::map<std::pair<int, int>, int>;  // (x, y) -> attribute, non-zero only

Pixels SetPixels(const Screen& screen) {
  Pixels pixels;
  for (int y = 0; y < kScreenHeight_px; ++y) {
    for (int x = 0; x < kScreenWidth_px; ++x) {
      if (screen.Get(x, y) != 0) pixels[{x, y}] = screen.Get(x, y);
    }
  }
  return pixels;
}

// The pixels (x, y0) .. (x, y1) or a row, all in one attribute.
Pixels Column(int x, int y0, int y1, int attribute) {
  Pixels pixels;
  for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) pixels[{x, y}] = attribute;
  return pixels;
}
Pixels Row(int y, int x0, int x1, int attribute) {
  Pixels pixels;
  for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) pixels[{x, y}] = attribute;
  return pixels;
}
Pixels Diagonal(int x0, int y0, int length, int attribute) {
  Pixels pixels;
  for (int k = 0; k <= length; ++k) pixels[{x0 + k, y0 + k}] = attribute;
  return pixels;
}
Pixels Join(Pixels a, const Pixels& b) {
  for (const auto& [at, attribute] : b) a[at] = attribute;
  return a;
}

struct PenAt {
  int x, y, fx, fy;
  friend bool operator==(const PenAt&, const PenAt&) = default;
  friend std::ostream& operator<<(std::ostream& out, const PenAt& p) {
    return out << "(" << p.x << "," << p.y << ") fractions (" << p.fx << "," << p.fy << ")";
  }
};

class TurtleTest : public ::testing::Test {
 protected:
  TurtleTest() { graphics_.SetScreenMode(12); }

  // As a point operation leaves the pen: centred in its pixel.
  void Place(int x, int y, int colour = 7) {
    Pen& pen = graphics_.pen();
    pen.x = static_cast<int16_t>(x);
    pen.y = static_cast<int16_t>(y);
    pen.fx = kPenFractionCentre;
    pen.fy = kPenFractionCentre;
    pen.colour = static_cast<uint8_t>(colour);
  }
  void Run(std::string_view commands) { RunTurtle(graphics_, commands); }
  PenAt Where() const {
    const Pen& pen = graphics_.pen();
    return {pen.x, pen.y, pen.fx, pen.fy};
  }
  Pixels Drawn() const { return SetPixels(graphics_.screen()); }

  testing::ScriptedFrontend frontend_;
  Graphics graphics_{frontend_};
};

TEST_F(TurtleTest, TurnAngleFactors) {
  struct Case {
    const char* command;
    float u, s;
  };
  const std::vector<Case> cases = {
      {"TA0", 1.0f, 0.0f},
      {"TA60", 0.5f, 0.8660253882f},
      {"TA120", -0.5f, 0.8660253882f},
      {"TA180", -1.0f, 0.00000002433592883f},
      {"TA240", -0.5f, -0.8660253882f},
      {"TA300", 0.4999999702f, -0.8660254478f},
      {"TA-60", 0.4999999702f, -0.8660254478f},
      {"TA360", 1.0f, -0.00000004867185766f},
      {"TA-360", 1.0f, 0.0f},
      {"ta 9 0", 0.00000001216796441f, 1.0f},
      {"TA+++90", 0.00000001216796441f, 1.0f},
  };
  for (const Case& c : cases) {
    Place(100, 100);
    Run(c.command);
    const TurnAngle& turn = graphics_.pen().turn;
    EXPECT_TRUE(turn.given) << c.command;
    EXPECT_EQ(turn.u, c.u) << c.command;
    EXPECT_EQ(turn.p, c.s) << c.command;
    EXPECT_EQ(turn.m, -c.s) << c.command;
    EXPECT_EQ(Where(), (PenAt{100, 100, 128, 128})) << c.command;
  }
  EXPECT_EQ(Drawn(), Pixels{});
}

TEST_F(TurtleTest, NegativeAnglesCountFromAFullTurn) {
  for (int n = 1; n <= 360; ++n) {
    Run("TA-" + std::to_string(n));
    const TurnAngle negative = graphics_.pen().turn;
    Run("TA" + std::to_string(360 - n));
    ASSERT_EQ(negative, graphics_.pen().turn) << n;
  }
}

struct MoveCase {
  std::vector<std::string> calls;  // run in turn from a pen placed at (100, 100), colour 7
  PenAt end;
  Pixels pixels;
};

TEST_F(TurtleTest, Moves) {
  const std::vector<MoveCase> cases = {
      // Counts: a letter or the end means 1; blanks inside a number are skipped.
      {{"r1 2"}, {112, 100, 128, 128}, Row(100, 100, 112, 7)},
      {{"R12"}, {112, 100, 128, 128}, Row(100, 100, 112, 7)},
      {{"r 12"}, {112, 100, 128, 128}, Row(100, 100, 112, 7)},
      {{"r\t1\t2 "}, {112, 100, 128, 128}, Row(100, 100, 112, 7)},
      // The same with more text after them, as in the program's long strings.
      {{"r1 2 bu"}, {112, 99, 128, 128}, Row(100, 100, 112, 7)},
      {{"r12 3 bu"}, {223, 99, 128, 128}, Row(100, 100, 223, 7)},
      {{"r12  bu5"}, {112, 95, 128, 128}, Row(100, 100, 112, 7)},
      {{"r12\tbu5 "}, {112, 95, 128, 128}, Row(100, 100, 112, 7)},
      {{"r123 bu5 "}, {223, 95, 128, 128}, Row(100, 100, 223, 7)},
      {{"u3"}, {100, 97, 128, 128}, Column(100, 97, 100, 7)},
      {{"D+3"}, {100, 103, 128, 128}, Column(100, 100, 103, 7)},
      {{"l3"}, {97, 100, 128, 128}, Row(100, 97, 100, 7)},
      {{"r-3"}, {97, 100, 128, 128}, Row(100, 97, 100, 7)},
      {{"f"}, {101, 101, 128, 128}, {{{100, 100}, 7}, {{101, 101}, 7}}},
      {{"fr"}, {102, 101, 128, 128}, {{{100, 100}, 7}, {{101, 101}, 7}, {{102, 101}, 7}}},
      {{"F2"}, {102, 102, 128, 128}, {{{100, 100}, 7}, {{101, 101}, 7}, {{102, 102}, 7}}},
      {{"r0"}, {100, 100, 128, 128}, {{{100, 100}, 7}}},
      {{"r-0"}, {100, 100, 128, 128}, {{{100, 100}, 7}}},
      {{"bl0"}, {100, 100, 128, 128}, {}},
      // Prefixes wait for the next move, and the later move's colour wins where
      // two moves meet.
      {{"bd blbl12"}, {87, 101, 128, 128}, {}},
      {{"b c5 r3"}, {103, 100, 128, 128}, {}},
      {{"b", "r3"}, {103, 100, 128, 128}, Row(100, 100, 103, 7)},
      {{"nd 17 f"}, {101, 101, 128, 128}, Join(Column(100, 100, 117, 7), {{{101, 101}, 7}})},
      {{"nd-5 f"}, {101, 101, 128, 128}, Join(Column(100, 95, 100, 7), {{{101, 101}, 7}})},
      {{"nbr5"}, {100, 100, 128, 128}, {}},
      {{"c3 r2 c5 r1 "}, {103, 100, 128, 128}, Join(Row(100, 100, 101, 3), Row(100, 102, 103, 5))},
      {{"c300 r1"}, {101, 100, 128, 128}, Row(100, 100, 101, 15)},
      {{"c-1 r1"}, {101, 100, 128, 128}, Row(100, 100, 101, 15)},
      {{"c271 r1"}, {101, 100, 128, 128}, Row(100, 100, 101, 15)},
      {{"c258 r1"}, {101, 100, 128, 128}, Row(100, 100, 101, 2)},
      {{"c140 r1"}, {101, 100, 128, 128}, Row(100, 100, 101, 15)},  // 7 bits would give 12
      {{"c256 c 9 r1"}, {101, 100, 128, 128}, Row(100, 100, 101, 9)},
      // Turned moves: TA60 and its fraction remainders, TA90 turning counter-clockwise.
      {{"TA60", "r10"},
       {105, 91, 128, 215},
       {{{100, 100}, 7},
        {{101, 99}, 7},
        {{101, 98}, 7},
        {{102, 97}, 7},
        {{102, 96}, 7},
        {{103, 95}, 7},
        {{104, 94}, 7},
        {{104, 93}, 7},
        {{105, 92}, 7},
        {{105, 91}, 7}}},
      {{"TA90", "R5"}, {100, 95, 128, 128}, Column(100, 95, 100, 7)},
      {{"TA90 U5"}, {95, 100, 128, 128}, Row(100, 95, 100, 7)},
      {{"TA 90 bnr5"}, {100, 100, 128, 128}, {}},
      {{"TA90 TAr5"}, {105, 100, 128, 128}, Row(100, 100, 105, 7)},
      // 180 and 360 move by whole pixels although their sines are not quite 0.
      {{"TA180 r300"}, {-200, 100, 128, 128}, Row(100, 0, 100, 7)},
      {{"TA360 r300"}, {400, 100, 128, 128}, Row(100, 100, 400, 7)},
      {{"TA180 bf300"}, {-200, -200, 128, 128}, {}},
      // Exact ties of the turned vector go to the even integer, on each axis of
      // both kinds of move. TA313: u = 11442033 / 2^24, s = -23965 / 2^15, so
      // 256 * 64 * s = -11982.5 -> -11982 (Nx of D, Ny of R with m = -s).
      {{"TA313 bd64"}, {53, 144, 178, 38}, {}},  // 25728 - 11982, 25728 + 11174
      {{"TA313 br64"}, {144, 147, 38, 78}, {}},  // 25728 + 11174, 25728 + 11982
      // TA25: u + s = 11147840 / 2^23, so 256 * 256 * (u + s) = 87092.5 -> 87092 (Nx of F).
      {{"TA25 bf256"}, {440, 224, 180, 83}, {}},  // 25728 + 87092, 25728 + 31699
      // TA20: u - s = 5013640 / 2^23, so 256 * 2048 * (u - s) = 313352.5 -> 313352 (Ny of F).
      {{"TA20 bf2048"}, {2725, 1324, 115, 136}, {}},  // 25728 + 671987, 25728 + 313352
      // Two calls continue one pen: fractions and turn angle carry over.
      {{"TA60 br10", "br10", "br10"}, {115, 74, 128, 133}, {}},
      {{"TA60 br10br10br10"}, {115, 74, 128, 133}, {}},
      // An end far off the screen is clipped, and the pen moves there.
      {{"l110 r20"}, {10, 100, 128, 128}, Row(100, 0, 100, 7)},
      {{"bu200 f150"}, {250, 50, 128, 128}, Diagonal(200, 0, 50, 7)},
  };
  for (const MoveCase& c : cases) {
    graphics_.ClearScreen();
    Place(100, 100);
    for (const std::string& call : c.calls) Run(call);
    std::string name;
    for (const std::string& call : c.calls) name += "[" + call + "]";
    EXPECT_EQ(Where(), c.end) << name;
    EXPECT_EQ(Drawn(), c.pixels) << name;
  }
}

TEST_F(TurtleTest, DrawsInColourZeroAfterErasePoint) {
  Place(100, 100, 9);
  Run("r10");
  graphics_.SetFirstPoint(100, 100);
  graphics_.ErasePoint();
  Run("r5");
  EXPECT_EQ(Drawn(), Row(100, 106, 110, 9));
  Run("c4 r1");
  EXPECT_EQ(Drawn(), Join(Row(100, 106, 110, 9), Row(100, 105, 106, 4)));
}

TEST_F(TurtleTest, ScreenModeAndClearScreenResetTheTurtle) {
  Run("TA60 c3 r7");
  graphics_.ClearScreen();
  EXPECT_EQ(graphics_.pen(), Pen{});
  Run("TA60 c3 r7");
  graphics_.SetScreenMode(12);
  EXPECT_EQ(graphics_.pen(), Pen{});
  Run("r1");
  EXPECT_EQ(Drawn(), Row(240, 320, 321, 15));
}

// Numbers stay within 16 bits, and so does the pen: an end beyond them is held
// at the last position that fits, and the line goes to that end.
TEST_F(TurtleTest, PenStopsAtTheSixteenBitLimits) {
  Place(100, 5);
  Run("bl32767 bl32767");
  EXPECT_EQ(Where(), (PenAt{-32768, 5, 0, 128}));
  Run("br32767");
  EXPECT_EQ(Where(), (PenAt{-1, 5, 0, 128}));
  Run("bu32767 bu-32768 bu-32768");
  EXPECT_EQ(Where(), (PenAt{-1, 32767, 0, 255}));
  EXPECT_EQ(Drawn(), Pixels{});

  Place(100, 5);
  Run("bl-32768");
  EXPECT_EQ(Where(), (PenAt{32767, 5, 255, 128}));

  // The end (320 + 32767, 32767) is held at x 32767: the line goes from (320, 0)
  // to (32767, 32767) instead.
  Place(320, 0);
  Run("f32767");
  EXPECT_EQ(Where(), (PenAt{32767, 32767, 255, 128}));
  const auto expected = std::make_unique<Screen>();
  DrawLine(*expected, 320, 0, 32767, 32767, 7);
  EXPECT_EQ(Drawn(), SetPixels(*expected));
  EXPECT_EQ(Drawn().count({320, 0}), 1);
}

// The move's end as the turned vector defines it, rounded in double precision,
// to check the interpreter's shortcuts against (whole pixels at 0, 180 and 360
// degrees, the factors scaled by 256 beforehand).
PenAt FormulaEnd(const TurnAngle& turn, int x0, int y0) {
  const double u = turn.u, m = turn.m, p = turn.p;
  const auto nx = static_cast<int>(std::nearbyint(256 * (x0 * u + y0 * p)));
  const auto ny = static_cast<int>(std::nearbyint(256 * (y0 * u + x0 * m)));
  // From pixel (0, 0) with fractions 128, held within the 16-bit pixels.
  const int tx = std::clamp(128 + nx, -32768 * 256, 32767 * 256 + 255);
  const int ty = std::clamp(128 + ny, -32768 * 256, 32767 * 256 + 255);
  return {tx >> 8, ty >> 8, tx & 255, ty & 255};
}

TEST_F(TurtleTest, MovesMatchTheRoundedTurnedVectorForEveryCount) {
  struct Command {
    char letter;
    int x0, y0;
  };
  const Command commands[] = {{'U', 0, -1}, {'D', 0, 1}, {'L', -1, 0}, {'R', 1, 0}, {'F', 1, 1}};
  for (const int degrees : {0, 60, 120, 180, 240, 299, 300, 360}) {
    for (const Command& command : commands) {
      for (const int n : {1, 7, 81, 1000, 32767, -32767}) {
        Run("TA" + std::to_string(degrees));
        Place(0, 0);
        std::string text = "b";
        text.push_back(command.letter);
        text.append(std::to_string(n));
        Run(text);
        ASSERT_EQ(Where(), FormulaEnd(graphics_.pen().turn, command.x0 * n, command.y0 * n))
            << "TA" << degrees << " " << text;
      }
    }
  }
}

struct FailureCase {
  std::string commands;  // from a pen placed at (100, 100), colour 7
  PenAt end;
  Pixels pixels;
};

TEST_F(TurtleTest, FailuresKeepWhatCameBefore) {
  const Pixels r2 = Row(100, 100, 102, 7);
  const PenAt after_r2{102, 100, 128, 128};
  const std::vector<FailureCase> cases = {
      {"r2 x", after_r2, r2},
      {"r2 b5", after_r2, r2},  // a digit where a command belongs
      {"r2 +", after_r2, r2},
      {"r2 -", after_r2, r2},
      {"r2 ;", after_r2, r2},
      {"r2 \x80", after_r2, r2},
      {std::string("r2 \0", 4), after_r2, r2},
      {"r2 tb", after_r2, r2},
      {"r2 t", after_r2, r2},
      {"r2 t ", after_r2, r2},
      {"r2 ta", after_r2, r2},
      {"r2 TA\t ", after_r2, r2},
      {"r2 c", after_r2, r2},
      {"r2 c r3", after_r2, r2},
      {"r2 ta361", after_r2, r2},
      {"r2 ta-361", after_r2, r2},
      {"r2 ta 400", after_r2, r2},
      // Beyond 16 bits.
      {"r2 r32768", after_r2, r2},
      {"r2 r-32769", after_r2, r2},
      {"r2 c99999", after_r2, r2},
      {"r2 ta1000000000000", after_r2, r2},
      // A sign without digits reads as 0: "r--5" is a move of 0, then "-" fails.
      {"r2 r--5", after_r2, r2},
      {"r2 d+-5", after_r2, r2},
  };
  for (const FailureCase& c : cases) {
    graphics_.ClearScreen();
    Place(100, 100);
    try {
      Run(c.commands);
      ADD_FAILURE() << "no failure: " << c.commands;
    } catch (const RuntimeFailure& failure) {
      EXPECT_EQ(failure.what(), kIllegalFunctionCall) << c.commands;
    }
    EXPECT_EQ(Where(), c.end) << c.commands;
    EXPECT_EQ(Drawn(), c.pixels) << c.commands;
  }
}

TEST_F(TurtleTest, FailureKeepsColourAndTurnSetBeforeIt) {
  Place(100, 100);
  EXPECT_THROW(Run("c4 ta60 tb"), RuntimeFailure);
  EXPECT_EQ(graphics_.pen().colour, 4);
  EXPECT_EQ(graphics_.pen().turn, TurnAngle::FromDegrees(60));
}

TEST(TurtleModeTest, FailsWithoutTheGraphicsScreen) {
  testing::ScriptedFrontend frontend;
  Graphics graphics(frontend);
  EXPECT_THROW(RunTurtle(graphics, ""), RuntimeFailure);
  graphics.SetScreenMode(0);
  try {
    RunTurtle(graphics, "r1");
    ADD_FAILURE() << "no failure in text mode";
  } catch (const RuntimeFailure& failure) {
    EXPECT_EQ(failure.what(), kIllegalFunctionCall);
  }
}

// The wedge rows as the tiling sends them, every run one pixel long.
std::string RowString(int half_width, bool mirrored) {
  std::string opening = mirrored ? "br" : "bl";
  opening.append(std::to_string(half_width));
  std::string row = opening;
  row.append(" ");
  for (int j = 0; j <= 2 * half_width; ++j) {
    row.append("c").append(std::to_string(10 + j % 6)).append(mirrored ? " l1 " : " r1 ");
  }
  row.append(mirrored ? " bd br" : " bd bl").append(opening);
  return row;
}

int HalfWidth(int row) { return static_cast<int>(std::floor(row * static_cast<double>(0.575f))); }

// Under 300 degrees, thousands of rounded moves leave their remainders in the
// fractions: the mirrored pass ends 4 pixels above the centre.
TEST_F(TurtleTest, RemaindersAccumulateOverAPass) {
  Place(300, 200);
  Run("TA0");
  for (int i = 0; i <= 80; ++i) Run(RowString(HalfWidth(i), false));
  Run("bu81 TA-60");
  EXPECT_EQ(Where(), (PenAt{300, 200, 128, 128}));
  for (int i = 0; i <= 80; ++i) Run(RowString(HalfWidth(i), true));
  Run("bu81 TA0");
  EXPECT_EQ(Where(), (PenAt{300, 196, 104, 70}));
}

TEST_F(TurtleTest, AllocatesNothing) {
  const std::string row = RowString(45, false);
  ASSERT_EQ(row.size(), 652u);
  Place(320, 240);
  const testing::AllocationCount before = testing::AllocationsSoFar();
  RunTurtle(graphics_, row);
  RunTurtle(graphics_, "TA60");
  RunTurtle(graphics_, row);
  RunTurtle(graphics_, "l5000 f-20000 TA300 nd 17 f");
  EXPECT_EQ(testing::AllocationsSoFar() - before, 0);
}

// A compiled program runs on a pen and screen of its own what RunTurtle runs
// on the graphics' and keeps the lines it drew, in order, however often a
// text runs; it stops where RunTurtle fails, and where a move ends
// within kRecordReach_px of the 16-bit limits, which RunTurtle would carry out.
// Moving by the program alone leaves the pen where recording leaves it.
TEST_F(TurtleTest, RecordingAProgramDrawsAsRunningItsTextsAndKeepsTheLines) {
  struct Case {
    const char* what;
    std::vector<std::string> texts;
    std::vector<std::size_t> runs;  // the texts run, in turn
    bool usable;
    std::vector<std::string> run;  // what RunTurtle must run to match
  };
  const Case cases[] = {
      {"runs", {"c3 r2 c5 r1"}, {0}, true, {"c3 r2 c5 r1"}},
      {"turned runs, prefixes and counts of every form, texts run again",
       {"TA60 c4 r7 bd c9 nr5 l3", "TA300 f6 TA0 c 1 2 r+ +3 l-2", "c2 u4 bl2 d1 B\tN R"},
       {0, 1, 0, 2, 1},
       true,
       {"TA60 c4 r7 bd c9 nr5 l3", "TA300 f6 TA0 c 1 2 r+ +3 l-2", "TA60 c4 r7 bd c9 nr5 l3",
        "c2 u4 bl2 d1 B\tN R", "TA300 f6 TA0 c 1 2 r+ +3 l-2"}},
      {"colours beyond 15 and turns written as negatives",
       {"c300 r1 TA-60 c15 r2 TA-0"},
       {0},
       true,
       {"c300 r1 TA-60 c15 r2 TA-0"}},
      // A colour goes with the move right after it, prefixes and all; one with
      // no move after it stands alone.
      {"colours in a row, before prefixes, a turn and the end",
       {"c3 c5 r1 c7 TA60 bnr2 c9 TA0 r2 c11", "r1 c2 br3 c4 nd2", "c6"},
       {0, 1, 2, 1, 0},
       true,
       {"c3 c5 r1 c7 TA60 bnr2 c9 TA0 r2 c11", "r1 c2 br3 c4 nd2", "c6", "r1 c2 br3 c4 nd2",
        "c3 c5 r1 c7 TA60 bnr2 c9 TA0 r2 c11"}},
      // RunTurtle fails in the same place, keeping what came before.
      {"a failure", {"c3 r2", "c5 r1 x r4"}, {0, 1, 0}, false, {"c3 r2", "c5 r1 x r4"}},
      {"a colour before a move that fails", {"c3 r2 c5 r40000"}, {0}, false, {"c3 r2 c5 r40000"}},
      {"a turn out of range", {"c3 r2 TA361 r1"}, {0}, false, {"c3 r2 TA361 r1"}},
      {"a number beyond 16 bits", {"c3 r2 r32768"}, {0}, false, {"c3 r2 r32768"}},
      // Where RunTurtle would move on, the recording stops before the move.
      {"a move near the limits", {"c6 r3", "c2 r1 br16500 r1"}, {0, 1}, false, {"c6 r3", "c2 r1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    graphics_.screen().Fill(0);
    Place(320, 240, 0);
    Pen recorded_pen = graphics_.pen();
    const auto program = std::make_unique<TurtleProgram>();
    const auto recording = std::make_unique<TurtleRecording>();
    const auto screen = std::make_unique<Screen>();
    program->Clear();
    recording->Clear();
    for (const std::string& text : c.texts) ASSERT_TRUE(CompileTurtle(text, *program));
    for (const std::size_t text : c.runs) {
      if (!RecordTurtleProgram(recorded_pen, *program, text, text + 1, *recording)) break;
    }
    footprint::DrawRecording(*screen, *recording, 0, recording->size());
    EXPECT_EQ(recording->usable(), c.usable);
    // Moving alone leaves the same pen and stops in the same place, with no line.
    Pen moved_pen = graphics_.pen();
    const auto unrecorded = std::make_unique<TurtleRecording>();
    unrecorded->Clear();
    for (const std::size_t text : c.runs) {
      if (!MoveTurtleProgram(moved_pen, *program, text, text + 1, *unrecorded)) break;
    }
    EXPECT_EQ(moved_pen, recorded_pen);
    EXPECT_EQ(unrecorded->usable(), c.usable);
    EXPECT_EQ(unrecorded->size(), 0u);
    try {
      for (const std::string& text : c.run) Run(text);
    } catch (const RuntimeFailure&) {
    }
    EXPECT_EQ(SetPixels(*screen), Drawn());
    EXPECT_EQ(recorded_pen, graphics_.pen());
    // Drawing the recorded lines again gives the same pixels.
    const auto again = std::make_unique<Screen>();
    for (std::size_t line = 0; line < recording->size(); ++line) {
      DrawLine(*again, recording->from_x(line), recording->from_y(line), recording->to_x(line),
               recording->to_y(line), recording->colour(line));
    }
    EXPECT_EQ(SetPixels(*again), Drawn());
  }
  // The lines of one text, as the line drawer was given them, and the texts
  // of a program run in one call, one after the other.
  Place(320, 240, 0);
  Pen pen = graphics_.pen();
  const auto program = std::make_unique<TurtleProgram>();
  const auto recording = std::make_unique<TurtleRecording>();
  program->Clear();
  recording->Clear();
  ASSERT_TRUE(CompileTurtle("c3 r2 c5 r1", *program));
  ASSERT_TRUE(CompileTurtle("bd c7 l1", *program));
  EXPECT_EQ(program->texts(), 2u);
  ASSERT_TRUE(RecordTurtleProgram(pen, *program, 0, 2, *recording));
  ASSERT_EQ(recording->size(), 3u);
  EXPECT_EQ((std::vector<int>{recording->from_x(0), recording->from_y(0), recording->to_x(0),
                              recording->to_y(0), recording->colour(0)}),
            (std::vector<int>{320, 240, 322, 240, 3}));
  EXPECT_EQ((std::vector<int>{recording->from_x(1), recording->to_x(1), recording->colour(1)}),
            (std::vector<int>{322, 323, 5}));
  EXPECT_EQ((std::vector<int>{recording->from_x(2), recording->from_y(2), recording->to_x(2),
                              recording->to_y(2), recording->colour(2)}),
            (std::vector<int>{323, 241, 322, 241, 7}));
}

// The row strings that rows of runs stand for, written out as texts.
std::string RunRowString(const RunRows& rows, std::size_t row, RunDirection along) {
  const char letter = along == RunDirection::kRight ? 'r' : 'l';
  const char out = along == RunDirection::kRight ? 'l' : 'r';
  const std::string width = std::to_string(rows.out(row));
  std::string text;
  text.append({'b', out}).append(width).append(" ");
  for (const RowRun& run : rows.runs(row)) {
    text.append("c").append(std::to_string(run.colour)).append({' ', letter});
    text.append(std::to_string(run.length)).append(" ");
  }
  return text.append(" bd b").append({out, 'b', out}).append(width);
}

TEST_F(TurtleTest, RecordingRowsOfRunsIsRecordingTheirRowStrings) {
  // Rows of every kind the capture makes, and wider: one pixel, many runs,
  // the longest run, moves out of 0 and of 255.
  const auto rows = std::make_unique<RunRows>();
  rows->Clear();
  rows->AddRun(9, 1);
  rows->EndRow(0);
  for (const int length : {3, 1, 1, 7, 2})
    rows->AddRun(static_cast<uint8_t>(length % 16), static_cast<uint8_t>(length));
  rows->EndRow(6);
  rows->AddRun(15, 91);
  rows->EndRow(45);
  rows->AddRun(4, 255);
  rows->AddRun(0, 1);
  rows->EndRow(255);
  struct Case {
    const char* what;
    const char* turn;  // run before, on both pens: "" for none
    int x, y, fx, fy;
  };
  const Case cases[] = {
      {"no turn yet", "", 320, 240, 128, 128},
      {"unturned", "TA0", 320, 240, 128, 128},
      {"a full turn, off the pixel's centre", "TA360", 200, 300, 3, 250},
      {"a half turn", "TA180", 320, 240, 128, 128},
      {"a sixth of a turn", "TA60", 320, 240, 128, 128},
      {"five sixths, off the centre", "TA300", 100, 50, 255, 0},
      {"two thirds", "TA240", 320, 240, 77, 128},
      {"an angle the tiling never takes", "TA45", 320, 240, 128, 128},
      // The pen this close to the reach stops both in the same place.
      {"across the reach", "TA0", kRecordReach_px - 300, 240, 128, 128},
      {"across the reach, turned", "TA300", 320, -kRecordReach_px + 200, 128, 128},
  };
  for (const RunDirection along : {RunDirection::kRight, RunDirection::kLeft}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (along == RunDirection::kRight ? ", right" : ", left"));
      graphics_.pen() = Pen{};
      if (*c.turn != '\0') Run(c.turn);
      Pen start = graphics_.pen();
      start.x = static_cast<int16_t>(c.x);
      start.y = static_cast<int16_t>(c.y);
      start.fx = static_cast<uint8_t>(c.fx);
      start.fy = static_cast<uint8_t>(c.fy);
      const auto program = std::make_unique<TurtleProgram>();
      const auto from_texts = std::make_unique<TurtleRecording>();
      program->Clear();
      from_texts->Clear();
      for (std::size_t row = 0; row < rows->rows(); ++row) {
        ASSERT_TRUE(CompileTurtle(RunRowString(*rows, row, along), *program));
      }
      Pen text_pen = start;
      const bool texts_ran = RecordTurtleProgram(text_pen, *program, 0, rows->rows(), *from_texts);
      const auto from_runs = std::make_unique<TurtleRecording>();
      from_runs->Clear();
      Pen run_pen = start;
      EXPECT_EQ(RecordRunRows(run_pen, *rows, along, *from_runs), texts_ran);
      EXPECT_EQ(from_runs->usable(), from_texts->usable());
      EXPECT_EQ(run_pen, text_pen);
      ASSERT_EQ(from_runs->size(), from_texts->size());
      for (std::size_t line = 0; line < from_runs->size(); ++line) {
        ASSERT_EQ((std::vector<int>{from_runs->from_x(line), from_runs->from_y(line),
                                    from_runs->to_x(line), from_runs->to_y(line),
                                    from_runs->colour(line)}),
                  (std::vector<int>{from_texts->from_x(line), from_texts->from_y(line),
                                    from_texts->to_x(line), from_texts->to_y(line),
                                    from_texts->colour(line)}))
            << "line " << line;
      }
      // Moving alone ends in the same place.
      const auto unrecorded = std::make_unique<TurtleRecording>();
      unrecorded->Clear();
      Pen moved_pen = start;
      EXPECT_EQ(MoveRunRows(moved_pen, *rows, along, *unrecorded), texts_ran);
      EXPECT_EQ(moved_pen, text_pen);
      EXPECT_EQ(unrecorded->size(), 0u);
    }
  }
}

TEST_F(TurtleTest, DrawingARecordingIsDrawingItsLinesInTurn) {
  // Every short line the table holds, and some longer, from pixels in the
  // middle, at the edges and beyond them, in colours that overlap.
  const auto recording = std::make_unique<TurtleRecording>();
  recording->Clear();
  const int starts[][2] = {{320, 240}, {0, 0}, {639, 479}, {3, 477}, {-4, 100}, {636, -2}};
  constexpr std::size_t kLinesPerStart = 19 * 19;
  ASSERT_TRUE(recording->Reserve(std::size(starts) * kLinesPerStart));
  RecordedLine* line = recording->next_line();
  LineColour* colour = recording->next_colour();
  for (const auto& [x, y] : starts) {
    for (int dy = -9; dy <= 9; ++dy) {
      for (int dx = -9; dx <= 9; ++dx) {
        *line++ = {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + dx),
                   static_cast<int16_t>(y + dy)};
        *colour++ = static_cast<LineColour>(1 + (dx * 3 + dy + 40) % 15);
      }
    }
  }
  recording->EndLines(line);
  const auto expected = std::make_unique<Screen>();
  for (std::size_t k = 0; k < recording->size(); ++k) {
    DrawLine(*expected, recording->from_x(k), recording->from_y(k), recording->to_x(k),
             recording->to_y(k), recording->colour(k));
  }
  const auto drawn = std::make_unique<Screen>();
  footprint::DrawRecording(*drawn, *recording, 0, recording->size());
  EXPECT_EQ(SetPixels(*drawn), SetPixels(*expected));
  // The lines of the first start alone, all on the screen, by the quicker form.
  const auto on_screen = std::make_unique<TurtleRecording>();
  on_screen->Clear();
  ASSERT_TRUE(on_screen->Reserve(kLinesPerStart));
  for (std::size_t k = 0; k < kLinesPerStart; ++k) {
    on_screen->next_line()[k] = recording->line(k);
    on_screen->next_colour()[k] = static_cast<LineColour>(recording->colour(k));
  }
  on_screen->EndLines(on_screen->next_line() + kLinesPerStart);
  const auto quick = std::make_unique<Screen>();
  const auto slow = std::make_unique<Screen>();
  footprint::DrawRecordingOnScreen(*quick, *on_screen);
  footprint::DrawRecording(*slow, *on_screen, 0, on_screen->size());
  EXPECT_EQ(SetPixels(*quick), SetPixels(*slow));
  EXPECT_FALSE(SetPixels(*quick).empty());
}

// A program has fixed room: texts beyond it make it unusable, and so does
// recording from it.
TEST_F(TurtleTest, AProgramOutOfRoomIsUnusable) {
  const auto program = std::make_unique<TurtleProgram>();
  program->Clear();
  ASSERT_TRUE(CompileTurtle("r1", *program));
  const std::string many_moves(TurtleProgram::kCapacity, 'r');
  EXPECT_FALSE(CompileTurtle(many_moves, *program));
  EXPECT_FALSE(program->usable());
  Pen pen;
  const auto recording = std::make_unique<TurtleRecording>();
  recording->Clear();
  EXPECT_FALSE(RecordTurtleProgram(pen, *program, 0, 1, *recording));
  EXPECT_FALSE(recording->usable());
  program->Clear();
  for (std::size_t text = 0; text < TurtleProgram::kTextCapacity; ++text) {
    ASSERT_TRUE(CompileTurtle("r1", *program));
  }
  EXPECT_FALSE(CompileTurtle("r1", *program));
  EXPECT_FALSE(program->usable());
}

TEST(MayTurnTest, OnlyATextWithoutTNeverTurns) {
  for (const char* text : {"", "c3 r2 bl5 d1 f2 u3", "BNR9 C15 + - 0"}) {
    EXPECT_FALSE(MayTurn(text)) << text;
  }
  for (const char* text : {"TA60", "c3 r2 ta0", "r1 t", "c1 r2 c3 r4 c5 r6 c7 r8 c9 r10 T"}) {
    EXPECT_TRUE(MayTurn(text)) << text;
  }
}

TEST_F(TurtleTest, MovesUnturnedOnlyForNoneZeroAndAFullTurn) {
  EXPECT_TRUE(MovesUnturned(TurnAngle{}));
  EXPECT_TRUE(MovesUnturned(TurnAngle::FromDegrees(0)));
  EXPECT_TRUE(MovesUnturned(TurnAngle::FromDegrees(360)));
  for (const int degrees : {1, 60, 90, 180, 270, 300, 359}) {
    EXPECT_FALSE(MovesUnturned(TurnAngle::FromDegrees(degrees))) << degrees;
  }
}

}  // namespace
}  // namespace kaleidoscope
