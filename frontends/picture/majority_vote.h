// The rule that makes the screen smaller: each pixel of a reduced picture
// covers a block of screen pixels and takes the attribute most of them show.
//
//   const MajorityVote vote(palette);
//   uint8_t a = vote.WinnerOfCell(screen, i, j, 64, 48);   // pixel (i, j) of a 64 x 48 picture
//
// Attributes that show the same colour vote together, under the lowest of
// them, so a picture looks the same whichever of two equal colours was drawn;
// a tie goes to the lowest attribute. Reduced picture pixel (i, j) of a w x h
// picture covers the screen columns i * 640 / w to (i + 1) * 640 / w
// (exclusive) and the rows j * 480 / h to (j + 1) * 480 / h.
#pragma once

#include <array>
#include <cstdint>

#include "platform/frontend/palette.h"
#include "platform/frontend/screen.h"

namespace kaleidoscope {

// The screen columns (or rows) [begin, end) that pixel `index` of a picture `count`
// pixels wide (or high) covers; `extent` is the screen's width (or height).
struct CellSpan {
  int begin = 0;
  int end = 0;
};
constexpr CellSpan CellSpanOf(int index, int count, int extent) {
  return {index * extent / count, (index + 1) * extent / count};
}

class MajorityVote {
 public:
  explicit MajorityVote(const Palette& palette);

  // The winning attribute of pixel (i, j) of a width_px x height_px picture; both sizes
  // from 1 to the screen's, (i, j) inside the picture.
  uint8_t WinnerOfCell(const Screen& screen, int i, int j, int width_px, int height_px) const {
    return WinnerOfBlock(screen, CellSpanOf(i, width_px, kScreenWidth_px),
                         CellSpanOf(j, height_px, kScreenHeight_px));
  }

  // The winning attribute of the screen pixels in `columns` x `rows`, both non-empty and
  // on the screen.
  uint8_t WinnerOfBlock(const Screen& screen, CellSpan columns, CellSpan rows) const {
    std::array<int, kAttributeCount> votes{};
    const uint8_t* attributes = screen.attributes().data();
    for (int y = rows.begin; y < rows.end; ++y) {
      const uint8_t* row = attributes + y * kScreenWidth_px;
      for (int x = columns.begin; x < columns.end; ++x) ++votes[voter_[row[x] & 0x0F]];
    }
    int winner = 0;
    for (int a = 1; a < kAttributeCount; ++a) {
      if (votes[static_cast<std::size_t>(a)] > votes[static_cast<std::size_t>(winner)]) winner = a;
    }
    return static_cast<uint8_t>(winner);
  }

 private:
  std::array<uint8_t, kAttributeCount> voter_{};  // the attribute each one votes as
};

}  // namespace kaleidoscope
