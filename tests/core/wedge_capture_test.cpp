/*
 * Checks how a triangular wedge of the screen becomes run-length text. A row covers columns 46 - h
 * to 46 + h, h being its half width, and CaptureWedge writes it to RightRuns and LeftRuns as
 * colour and length pairs, such as "c15 r2 c1 r2 ". The tests fill a screen, capture it and
 * compare the tables with worked text, with the pixels or with the structured runs. The tables
 * outlive a test, so each test captures before it reads them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pattern/seed_picture.h"
#include "pattern/wedge_capture.h"
#include "pattern/wedge_half_width.h"
#include "support/allocation_counter.h"
#include "support/graphics_fixture.h"

namespace kaleidoscope {
namespace {

using testing::GraphicsFixture;

class WedgeCaptureTest : public GraphicsFixture {
 protected:
  void Paint(int x, int y, int colour) {
    graphics().SetFirstPoint(x, y);
    graphics().PlotPoint(colour);
  }
  std::size_t Row(int i) const { return static_cast<std::size_t>(i); }
};

// The runs of one entry, decoded: the pixel colours it draws from left to right.
struct DecodedRuns {
  std::vector<int> pixels;
  // One colour per run, not per pixel, so a run needlessly split in two shows up as equal
  // neighbours.
  std::vector<int> run_colours;
  bool well_formed = false;
};

// Parses strictly, independently of the capture code. An early return leaves well_formed false,
// with the runs read so far still in place. An empty entry is not well formed either.
DecodedRuns Decode(std::string_view entry, char move) {
  DecodedRuns decoded;
  std::size_t at = 0;
  const auto number = [&](int& value) {
    const std::size_t start = at;
    value = 0;
    while (at < entry.size() && entry[at] >= '0' && entry[at] <= '9') {
      value = value * 10 + (entry[at++] - '0');
    }
    return at > start && (entry[start] != '0' || at == start + 1);  // no leading zeros
  };
  while (at < entry.size()) {
    // The first run starts with "c", later ones with " c". The final lone space matches neither,
    // which is how a good entry leaves the loop.
    if (entry.substr(at, at == 0 ? 1 : 2) != (at == 0 ? "c" : " c")) break;
    at += at == 0 ? 1 : 2;
    int colour = 0, length = 0;
    if (!number(colour) || entry.substr(at, 2) != std::string{' ', move}) return decoded;
    at += 2;
    if (!number(length)) return decoded;
    decoded.run_colours.push_back(colour);
    decoded.pixels.insert(decoded.pixels.end(), static_cast<std::size_t>(length), colour);
  }
  // Exactly one space must remain; the size is compared first, so entry[at] is never read past the
  // end.
  decoded.well_formed = at + 1 == entry.size() && entry[at] == ' ';
  return decoded;
}

// Row 40 shows why the precision matters: 40 times 0.575 is exactly 23, but the nearest float lies
// just below 0.575 and the table has 22. Row 80 likewise gives 45, not 46.
TEST(WedgeHalfWidthTest, RowTimesSinglePrecision0575RoundedDown) {
  const int expected[kWedgeRows] = {
      0,  0,  1,  1,  2,  2,  3,  4,  4,  5,  5,  6,  6,  7,  8,  8,  9,  9,  10, 10, 11,
      12, 12, 13, 13, 14, 14, 15, 16, 16, 17, 17, 18, 18, 19, 20, 20, 21, 21, 22, 22, 23,
      24, 24, 25, 25, 26, 27, 27, 28, 28, 29, 29, 30, 31, 31, 32, 32, 33, 33, 34, 35, 35,
      36, 36, 37, 37, 38, 39, 39, 40, 40, 41, 41, 42, 43, 43, 44, 44, 45, 45};
  int pixels = 0;
  for (int row = 0; row < kWedgeRows; ++row) {
    EXPECT_EQ(WedgeHalfWidth(row), expected[row]) << "row " << row;
    pixels += 2 * WedgeHalfWidth(row) + 1;
  }
  // A row is 2h + 1 pixels wide, so the half widths, which add up to 1822, give 2 * 1822 + 81.
  EXPECT_EQ(pixels, 3725);
}

TEST_F(WedgeCaptureTest, WorkedExamplesFromPaintedRows) {
  // Row 2: a change at the last pixel. Row 4: three runs. Row 0: the apex.
  // Row 80: x 1 to 91 in one colour; columns 0 and 92 are never read.
  Paint(45, 2, 3), Paint(46, 2, 3), Paint(47, 2, 5);
  const int row4[] = {15, 15, 1, 1, 15};
  for (int x = 44; x <= 48; ++x) Paint(x, 4, row4[x - 44]);
  Paint(46, 0, 9);
  // Colour 7 just outside the row would appear as an extra run if the capture reached one column
  // too far.
  for (int x = 0; x <= 92; ++x) Paint(x, 80, x == 0 || x == 92 ? 7 : 15);
  CaptureWedge(graphics());
  struct Case {
    int row;
    const char* right;
    const char* left;
  };
  const Case cases[] = {
      {2, "c3 r2 c5 r1 ", "c3 l2 c5 l1 "},
      {4, "c15 r2 c1 r2 c15 r1 ", "c15 l2 c1 l2 c15 l1 "},
      {0, "c9 r1 ", "c9 l1 "},
      {80, "c15 r91 ", "c15 l91 "},
      {1, "c0 r1 ", "c0 l1 "},     // untouched rows are colour 0, written "c0"
      {40, "c0 r45 ", "c0 l45 "},  // x 24 to 68, not 23 to 69
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RightRuns[Row(c.row)], c.right) << "row " << c.row;
    EXPECT_EQ(LeftRuns[Row(c.row)], c.left) << "row " << c.row;
  }
}

// Odd columns are 11 and even ones 10, so row 80 has 91 runs of seven characters each, "c11 r1 "
// or "c10 r1 ", which makes 637.
TEST_F(WedgeCaptureTest, AlternatingColoursGiveOneRunPerPixelAndTheLongestEntry) {
  for (int y = 0; y <= 80; ++y) {
    for (int x = 0; x <= 92; ++x) Paint(x, y, 10 + x % 2);
  }
  CaptureWedge(graphics());
  std::string longest = "c11";
  for (int x = 2; x <= 91; ++x) longest += " r1 c" + std::to_string(10 + x % 2);
  longest += " r1 ";
  EXPECT_EQ(RightRuns[80], longest);
  EXPECT_EQ(RightRuns[80].size(), 637u);
  EXPECT_EQ(Decode(LeftRuns[2].view(), 'l').pixels, (std::vector<int>{11, 10, 11}));
}

TEST_F(WedgeCaptureTest, EveryEntryRedrawsItsRowOverRandomSeedPictures) {
  for (const uint32_t hundredths : {0u, 1200u, 4'320'000u, 5'555'500u, 8'638'800u}) {
    SCOPED_TRACE(hundredths);
    frontend_.hundredths = hundredths;
    DrawSeedPicture(runtime());
    // A copy taken before the capture, which must leave both the screen and the pen as they were.
    const Screen before = graphics().screen();
    const Pen pen = graphics().pen();
    CaptureWedge(graphics());
    EXPECT_EQ(graphics().pen(), pen);
    EXPECT_TRUE(std::ranges::equal(graphics().screen().attributes(), before.attributes()));
    for (int row = 0; row < kWedgeRows; ++row) {
      SCOPED_TRACE(row);
      const std::string_view right = RightRuns[Row(row)].view();
      const DecodedRuns runs = Decode(right, 'r');
      ASSERT_TRUE(runs.well_formed) << right;
      // The runs, laid end to end, are exactly the row's pixels, and neighbours differ.
      const int h = WedgeHalfWidth(row);
      std::vector<int> row_pixels;
      for (int x = 46 - h; x <= 46 + h; ++x) row_pixels.push_back(before.Get(x, row));
      EXPECT_EQ(runs.pixels, row_pixels);
      // Equal pixels alone would also accept "c4 r1 c4 r2 "; this demands that each run be as long
      // as possible.
      EXPECT_EQ(std::ranges::adjacent_find(runs.run_colours), runs.run_colours.end());
      std::string mirrored(right);
      // The replacement removes the match just found, so searching again from the same position
      // moves on and the loop ends.
      for (std::size_t at = mirrored.find(" r"); at != std::string::npos;
           at = mirrored.find(" r", at)) {
        mirrored[at + 1] = 'l';
      }
      EXPECT_EQ(LeftRuns[Row(row)], mirrored);
    }
  }
}

TEST_F(WedgeCaptureTest, TheCapturedRunsAreTheTablesUntilAnEntryChanges) {
  frontend_.hundredths = 4'321'234;
  DrawSeedPicture(runtime());
  CaptureWedge(graphics());
  ASSERT_TRUE(TablesHoldCapturedRuns());
  const RunRows& runs = CapturedRuns();
  ASSERT_EQ(runs.rows(), std::size_t{kWedgeRows});
  for (int row = 0; row < kWedgeRows; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(runs.out(Row(row)), WedgeHalfWidth(row));
    // Rebuilds the text from the structured runs, so the two forms of one capture cannot drift
    // apart.
    std::string right;
    for (const RowRun& run : runs.runs(Row(row))) {
      right += right.empty() ? "c" : " c";
      right += std::to_string(run.colour);
      right += " r";
      right += std::to_string(run.length);
    }
    EXPECT_EQ(RightRuns[Row(row)], right + " ");
  }
  // Any entry changed, even to one of the same length, and the tables are
  // no longer the capture's; the capture's text again, and they are.
  struct Change {
    std::array<Text, kWedgeRows>* table;
    std::size_t row;
    const char* text;
  };
  for (const Change& change : {Change{&RightRuns, 0, "c1 r1 "}, Change{&LeftRuns, 80, "c15 l91 x"},
                               Change{&LeftRuns, 40, ""}}) {
    SCOPED_TRACE(change.text);
    const Text kept = (*change.table)[change.row];
    Text changed = kept;
    AssignText(change.text, changed);
    // The picture may already hold the very text chosen for the change; the fallback makes sure
    // the entry really differs.
    if (changed == kept) AssignText("c2 r1 ", changed);
    (*change.table)[change.row] = changed;
    EXPECT_FALSE(TablesHoldCapturedRuns());
    (*change.table)[change.row] = kept;
    EXPECT_TRUE(TablesHoldCapturedRuns());
  }
  // Leaves a stale entry without its final space; a new capture must overwrite it and make the
  // tables its own again.
  AssignText("c3 r2", RightRuns[7]);
  CaptureWedge(graphics());
  EXPECT_TRUE(TablesHoldCapturedRuns());
}

// The first capture has a run for every pixel, the second a single run per row, so leftovers of
// the longer text would show. Counting starts after the first capture, which is free to allocate.
TEST_F(WedgeCaptureTest, ASecondCaptureLeavesNoTraceAndAllocatesNothing) {
  for (int y = 0; y <= 80; ++y) {
    for (int x = 0; x <= 92; ++x) Paint(x, y, 10 + (x + y) % 3);
  }
  CaptureWedge(graphics());
  graphics().screen().Fill(4);
  const testing::AllocationCount before = testing::AllocationsSoFar();
  CaptureWedge(graphics());
  EXPECT_EQ(testing::AllocationsSoFar() - before, 0);
  for (int row = 0; row < kWedgeRows; ++row) {
    const std::string length = std::to_string(2 * WedgeHalfWidth(row) + 1);
    EXPECT_EQ(RightRuns[Row(row)], "c4 r" + length + " ");
    EXPECT_EQ(LeftRuns[Row(row)], "c4 l" + length + " ");
  }
}

}  // namespace
}  // namespace kaleidoscope
