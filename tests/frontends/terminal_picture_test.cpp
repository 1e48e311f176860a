// The screen made small for a terminal: layout, majority colours, the colours
// a terminal is told, and the cells sent on a change.
#include <gtest/gtest.h>

#include <memory>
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

class Majority : public ::testing::Test {
 protected:
  std::unique_ptr<Screen> screen = std::make_unique<Screen>();
  Palette palette = Palette::VgaDefault();
  std::vector<Rgb24> picture;

  Rgb24 Colour(int attribute) const {
    const Rgb18 c = palette[attribute];
    return {ToEightBit(c.red), ToEightBit(c.green), ToEightBit(c.blue)};
  }
  // Fills the screen pixels (x0..x1) x (y0..y1), end exclusive.
  void Fill(int x0, int y0, int x1, int y1, uint8_t attribute) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) screen->Set(x, y, attribute);
  }
};

TEST_F(Majority, EachPixelTakesTheColourCoveringMostOfItsBlock) {
  // 64 x 48: every picture pixel covers 10 x 10 screen pixels.
  const TerminalLayout layout = LayoutForTerminal(80, 24);
  Fill(0, 0, 10, 10, 4);
  Fill(0, 0, 3, 10, 1);  // 30 of 100 pixels, fewer than the 70 of attribute 4
  Fill(630, 470, 640, 480, 2);
  Fill(635, 470, 640, 480, 3);  // 50 : 50, the lower attribute wins
  Fill(10, 0, 20, 10, 5);
  Fill(10, 0, 20, 1, 6);  // one pixel row of another colour inside the next block
  ScaleDownByMajority(*screen, palette, layout, picture);
  ASSERT_EQ(picture.size(), 64u * 48u);
  EXPECT_EQ(picture[0], Colour(4));
  EXPECT_EQ(picture[1], Colour(5));
  EXPECT_EQ(picture[2], Colour(0));
  EXPECT_EQ(picture.back(), Colour(2));
}

TEST_F(Majority, AttributesOfTheSameColourVoteTogether) {
  const TerminalLayout layout = LayoutForTerminal(80, 24);
  palette[9] = palette[12];
  Fill(0, 0, 10, 4, 1);    // 40 pixels
  Fill(0, 4, 10, 7, 9);    // 30 pixels
  Fill(0, 7, 10, 10, 12);  // 30 more of the same colour: 60 in all
  ScaleDownByMajority(*screen, palette, layout, picture);
  EXPECT_EQ(picture[0], Colour(12));
}

TEST_F(Majority, AFullSizePictureIsTheScreen) {
  const TerminalLayout layout = LayoutForTerminal(640, 240);
  Fill(5, 7, 6, 8, 14);
  ScaleDownByMajority(*screen, palette, layout, picture);
  EXPECT_EQ(picture[7 * 640 + 5], Colour(14));
  EXPECT_EQ(picture[7 * 640 + 6], Colour(0));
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
  EXPECT_EQ(ColourModeFromEnvironment("truecolor"), ColourMode::kTrueColour);
  EXPECT_EQ(ColourModeFromEnvironment("24bit"), ColourMode::kTrueColour);
  EXPECT_EQ(ColourModeFromEnvironment("yes"), ColourMode::kIndexed256);
  EXPECT_EQ(ColourModeFromEnvironment(nullptr), ColourMode::kIndexed256);
  std::string out;
  AppendColour(out, ColourMode::kTrueColour, true, {1, 2, 3});
  AppendColour(out, ColourMode::kIndexed256, false, {255, 0, 0});
  EXPECT_EQ(out, "\x1b[38;2;1;2;3m\x1b[48;5;196m");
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
