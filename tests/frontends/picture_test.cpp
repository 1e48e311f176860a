// The majority rule for pictures smaller than the screen, and the largest window
// presented in.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frontends/picture/majority_vote.h"
#include "frontends/picture/presentable_window.h"

namespace kaleidoscope {
namespace {

TEST(PresentableWindow, WindowsBeyondTheLargestSideAreNotPresented) {
  EXPECT_TRUE(PresentableWindow(640, 480));
  EXPECT_TRUE(PresentableWindow(kLargestPresentedSide_px, kLargestPresentedSide_px));
  EXPECT_FALSE(PresentableWindow(kLargestPresentedSide_px + 1, 480));
  EXPECT_FALSE(PresentableWindow(640, 40000));
  EXPECT_FALSE(PresentableWindow(40000, 40000));
}

class Majority : public ::testing::Test {
 protected:
  std::unique_ptr<Screen> screen = std::make_unique<Screen>();
  Palette palette = Palette::VgaDefault();
  std::vector<uint8_t> picture;

  // The winners of a width x height picture, row by row.
  void Reduce(int width, int height) {
    const MajorityVote vote(palette);
    picture.clear();
    for (int j = 0; j < height; ++j)
      for (int i = 0; i < width; ++i)
        picture.push_back(vote.WinnerOfCell(*screen, i, j, width, height));
  }

  // Fills the screen pixels (x0..x1) x (y0..y1), end exclusive.
  void Fill(int x0, int y0, int x1, int y1, uint8_t attribute) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) screen->Set(x, y, attribute);
  }
};

TEST_F(Majority, EachPixelTakesTheAttributeCoveringMostOfItsBlock) {
  // 64 x 48: every picture pixel covers 10 x 10 screen pixels.
  Fill(0, 0, 10, 10, 4);
  Fill(0, 0, 3, 10, 1);  // 30 of 100 pixels, fewer than the 70 of attribute 4
  Fill(630, 470, 640, 480, 2);
  Fill(635, 470, 640, 480, 3);  // 50 : 50, the lower attribute wins
  Fill(10, 0, 20, 10, 5);
  Fill(10, 0, 20, 1, 6);  // one pixel row of another colour inside the next block
  Reduce(64, 48);
  ASSERT_EQ(picture.size(), 64u * 48u);
  EXPECT_EQ(picture[0], 4);
  EXPECT_EQ(picture[1], 5);
  EXPECT_EQ(picture[2], 0);
  EXPECT_EQ(picture.back(), 2);
}

TEST_F(Majority, BlocksOfUnevenSizeEndWhereTheNextBegins) {
  // 200 x 150: blocks 3 or 4 pixels wide and high. Block column 4 is x 12..15,
  // column 5 is x 16..18; block row 0 is y 0..2, row 1 is y 3..5.
  Fill(13, 0, 16, 3, 2);  // 9 of block (4, 0)'s 12 pixels
  Fill(16, 0, 19, 2, 3);  // 6 of block (5, 0)'s 9 pixels
  Fill(15, 3, 19, 6, 7);  // 3 of block (4, 1)'s 12 pixels, but all 9 of (5, 1)
  Reduce(200, 150);
  ASSERT_EQ(picture.size(), 200u * 150u);
  EXPECT_EQ(picture[4], 2);
  EXPECT_EQ(picture[5], 3);
  EXPECT_EQ(picture[6], 0);
  EXPECT_EQ(picture[200 + 4], 0);
  EXPECT_EQ(picture[200 + 5], 7);
}

// The cells tile the screen's width (or height) without a gap or an overlap
// at every picture size, however unevenly it divides: each cell ends where
// the next begins, and the last at the screen's edge.
TEST(CellSpanOf, CellsEndWhereTheNextBeginAndTheLastAtTheScreensEdge) {
  for (const int extent : {kScreenWidth_px, kScreenHeight_px}) {
    for (const int count : {1, 3, 200, 266, 479, 639, 640}) {
      if (count > extent) continue;
      SCOPED_TRACE(std::to_string(count) + " of " + std::to_string(extent));
      EXPECT_EQ(CellSpanOf(0, count, extent).begin, 0);
      for (int index = 0; index + 1 < count; ++index) {
        const CellSpan span = CellSpanOf(index, count, extent);
        ASSERT_LT(span.begin, span.end) << index;
        ASSERT_EQ(span.end, CellSpanOf(index + 1, count, extent).begin) << index;
      }
      EXPECT_EQ(CellSpanOf(count - 1, count, extent).end, extent);
    }
  }
  // Three cells of 640 columns: 213, 213 and 214 wide.
  EXPECT_EQ(CellSpanOf(1, 3, kScreenWidth_px).begin, 213);
  EXPECT_EQ(CellSpanOf(1, 3, kScreenWidth_px).end, 426);
}

TEST_F(Majority, AttributesOfTheSameColourVoteTogetherUnderTheLowest) {
  palette[9] = palette[12];
  Fill(0, 0, 10, 4, 1);   // 40 pixels
  Fill(0, 4, 10, 7, 12);  // 30 pixels
  Fill(0, 7, 10, 10, 9);  // 30 more of the same colour: 60 in all
  Reduce(64, 48);
  EXPECT_EQ(picture[0], 9);
}

TEST_F(Majority, AFullSizePictureIsTheScreen) {
  Fill(5, 7, 6, 8, 14);
  Reduce(640, 480);
  EXPECT_EQ(picture[7 * 640 + 5], 14);
  EXPECT_EQ(picture[7 * 640 + 6], 0);
}

}  // namespace
}  // namespace kaleidoscope
