// The screen made small for a terminal: layout, the majority's colours, the colours
// a terminal is told, and the cells sent on a change.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "frontends/picture/terminal_picture.h"
#include "frontends/terminal/cell_painter.h"
#include "frontends/terminal/terminal_colour.h"

namespace kaleidoscope {
namespace {

TEST(TerminalLayout, FitsTheScreensProportionsCentred) {
  struct Case {
    int columns, rows;
    TerminalLayout expected;
  };
  for (const Case& c : {
           Case{80, 24, {80, 24, 64, 48, 8, 0}},  // limited by height
           Case{100, 30, {100, 30, 80, 60, 10, 0}},
           Case{40, 50, {40, 50, 40, 30, 0, 17}},            // limited by width
           Case{81, 25, {81, 25, 66, 50, 7, 0}},             // odd heights round down to even
           Case{1000, 400, {1000, 400, 640, 480, 180, 80}},  // never larger than the screen
           Case{1, 1, {1, 1, 0, 0, 0, 0}},                   // too small for any picture
           Case{0, 0, {0, 0, 0, 0, 0, 0}},
       }) {
    EXPECT_EQ(LayoutForTerminal(c.columns, c.rows), c.expected) << c.columns << "x" << c.rows;
  }
}

TEST(TerminalPicture, EachCellHalfTakesTheColourOfItsBlocksMajority) {
  // 64 x 48: every picture pixel covers 10 x 10 screen pixels.
  const auto screen = std::make_unique<Screen>();
  Palette palette = Palette::VgaDefault();
  palette[9] = palette[12];
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) screen->Set(x, y, y < 4 ? 1 : y < 7 ? 9 : 12);
  std::vector<Rgb24> picture;
  ScaleDownByMajority(*screen, palette, LayoutForTerminal(80, 24), picture);
  ASSERT_EQ(picture.size(), 64u * 48u);
  const Rgb18 c = palette[12];
  EXPECT_EQ(picture[0], (Rgb24{ToEightBit(c.red), ToEightBit(c.green), ToEightBit(c.blue)}));
  EXPECT_EQ(picture[1], (Rgb24{0, 0, 0}));
}

TEST(TerminalColour, NearestOf256) {
  struct Case {
    Rgb24 colour;
    int index;
  };
  for (const Case& c : {Case{{0, 0, 0}, 16}, Case{{255, 255, 255}, 231}, Case{{255, 0, 0}, 196},
                        Case{{0, 0, 121}, 18},        // the wallpaper's dark blue
                        Case{{170, 170, 170}, 248},   // grey ramp 168 beats cube 175
                        Case{{130, 130, 255}, 105},   // light blue: 135, 135, 255
                        Case{{95, 135, 175}, 67}}) {  // exact cube entry
    EXPECT_EQ(NearestIndexed256(c.colour), c.index)
        << int{c.colour.red} << "," << int{c.colour.green} << "," << int{c.colour.blue};
  }
}

TEST(TerminalColour, ModeAndSequences) {
  struct Case {
    const char* colorterm;
    std::optional<int> database_colours;
    ColourMode mode;
  };
  for (const Case& c : {Case{"truecolor", 256, ColourMode::kTrueColour},
                        Case{"24bit", std::nullopt, ColourMode::kTrueColour},
                        Case{"truecolor", 0, ColourMode::kTrueColour},  // COLORTERM knows best
                        Case{"yes", 256, ColourMode::kIndexed256},
                        Case{nullptr, std::nullopt, ColourMode::kIndexed256},  // unknown: today's
                        Case{nullptr, 8, ColourMode::kIndexed256},             // xterm, screen
                        Case{nullptr, 0, ColourMode::kBasic16},                // vt100
                        Case{"", 2, ColourMode::kBasic16}}) {
    EXPECT_EQ(ColourModeFromEnvironment(c.colorterm, c.database_colours), c.mode)
        << (c.colorterm ? c.colorterm : "null") << " " << c.database_colours.value_or(-1);
  }
  std::string out;
  AppendColour(out, ColourMode::kTrueColour, true, {1, 2, 3});
  AppendColour(out, ColourMode::kIndexed256, false, {255, 0, 0});
  AppendColour(out, ColourMode::kBasic16, true, {0, 0, 40});      // black
  AppendColour(out, ColourMode::kBasic16, false, {0, 0, 160});    // blue
  AppendColour(out, ColourMode::kBasic16, true, {250, 250, 90});  // bright yellow
  AppendColour(out, ColourMode::kBasic16, false, {90, 80, 80});   // bright black, the dark grey
  EXPECT_EQ(out, "\x1b[38;2;1;2;3m\x1b[48;5;196m\x1b[30m\x1b[44m\x1b[93m\x1b[100m");
}

TEST(CellPainter, SendsEveryCellFirstThenOnlyTheChangedOnes) {
  const TerminalLayout layout{
      .columns = 10, .rows = 3, .width_px = 4, .height_px = 4, .left = 3, .top = 1};
  std::vector<Rgb24> picture(16, Rgb24{0, 0, 0});
  CellPainter painter;
  painter.Reset(layout);
  std::string out;
  painter.Paint(picture, ColourMode::kTrueColour, out);
  EXPECT_TRUE(out.starts_with("\x1b[0m\x1b[2J\x1b[2;4H\x1b[38;2;0;0;0m\x1b[48;2;0;0;0m"));
  size_t blocks = 0;
  for (size_t at = out.find("\xe2\x96\x80"); at != std::string::npos;
       at = out.find("\xe2\x96\x80", at + 1))
    ++blocks;
  EXPECT_EQ(blocks, 8u);

  out.clear();
  painter.Paint(picture, ColourMode::kTrueColour, out);
  EXPECT_EQ(out, "");

  picture[1 * 4 + 2] = Rgb24{9, 9, 9};  // pixel row 1 (the lower half of cell row 0), column 2
  picture[2 * 4 + 3] = Rgb24{7, 7, 7};  // pixel row 2 (the upper half of cell row 1), column 3
  out.clear();
  painter.Paint(picture, ColourMode::kTrueColour, out);
  EXPECT_EQ(out,
            "\x1b[2;6H\x1b[38;2;0;0;0m\x1b[48;2;9;9;9m\xe2\x96\x80"
            "\x1b[3;7H\x1b[38;2;7;7;7m\x1b[48;2;0;0;0m\xe2\x96\x80\x1b[0m");

  painter.Reset(layout);  // after a resize everything is sent again
  out.clear();
  painter.Paint(picture, ColourMode::kTrueColour, out);
  EXPECT_TRUE(out.starts_with("\x1b[0m\x1b[2J"));
}

}  // namespace
}  // namespace kaleidoscope
