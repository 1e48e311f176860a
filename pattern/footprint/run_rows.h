// The rows of a half-wedge pass as the runs they draw, in the form the wedge
// capture finds them, so that the tile is recorded from them without texts
// written and read again.
//
//   RunRows rows;
//   rows.Clear();
//   rows.AddRun(3, 2);   // row 0: "c3 r2 c5 r1 " ...
//   rows.AddRun(5, 1);
//   rows.EndRow(1);      // ... moved out by 1 before its runs and after them
//   rows.runs(0);        // the two runs, colours 3 and 5, lengths 2 and 1
//
// Row k, along `along` (the letter of its runs, R or L, and `out` the other),
// is the row string
//   "b" out w " " "c" colour along length ... " bd b" out "b" out w
// with w its EndRow count: the true rows of the tiling run right and the
// mirrored ones left, the same runs either way. Room is fixed, so adding
// allocates nothing; AddRun beyond it, or EndRow beyond kMaxRows, ends the
// program with the failure report "Internal error".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/base/failure.h"

namespace kaleidoscope {

// The letter a pass's runs move by; the moves out are the other one.
enum class RunDirection : uint8_t { kRight, kLeft };

struct RowRun {
  uint8_t colour;  // 0 to 15
  uint8_t length;  // pixels moved, 1 to 255
};

class RunRows {
 public:
  // A wedge of 81 rows of at most 91 pixels, one run per pixel at most.
  static constexpr std::size_t kMaxRows = 81;
  static constexpr std::size_t kMaxRuns = kMaxRows * 91;

  void Clear() {
    rows_ = 0;
    runs_ = 0;
    length_ = 0;
    length_before_ = 0;
    longest_ = 0;
  }
  void AddRun(uint8_t colour, uint8_t length) {
    if (runs_ == kMaxRuns) [[unlikely]]
      RaiseFailure(kInternalError);
    runs_list_[runs_++] = {colour, length};
    length_ += length;
    if (length > longest_) longest_ = length;
  }
  // Ends the row of the runs added since the last one; it moves out `out`
  // pixels (0 to 255) before its runs and again after them.
  void EndRow(uint8_t out) {
    if (rows_ == kMaxRows) [[unlikely]]
      RaiseFailure(kInternalError);
    out_[rows_] = out;
    row_end_[rows_] = static_cast<uint16_t>(runs_);
    row_length_[rows_++] = static_cast<uint16_t>(length_ - length_before_);
    length_before_ = length_;
    if (out > longest_) longest_ = out;
  }

  std::size_t rows() const { return rows_; }
  std::span<const RowRun> runs(std::size_t row) const {
    const std::size_t first = row == 0 ? 0 : row_end_[row - 1];
    return {runs_list_.data() + first, row_end_[row] - first};
  }
  uint8_t out(std::size_t row) const { return out_[row]; }
  // The lengths of the row's runs, added up.
  std::size_t length(std::size_t row) const { return row_length_[row]; }
  // Every run of every row, in order.
  std::size_t run_count() const { return runs_; }
  // The largest count of any move of the rows but the step down: a run's
  // length or a row's move out.
  uint8_t longest() const { return longest_; }

 private:
  std::array<RowRun, kMaxRuns> runs_list_;
  std::array<uint16_t, kMaxRows> row_end_;
  std::array<uint16_t, kMaxRows> row_length_;
  std::array<uint8_t, kMaxRows> out_;
  std::size_t rows_ = 0;
  std::size_t runs_ = 0;
  // The lengths of all runs added, and of the rows ended, added up.
  std::size_t length_ = 0;
  std::size_t length_before_ = 0;
  uint8_t longest_ = 0;
};

}  // namespace kaleidoscope
