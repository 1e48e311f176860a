/*
 * Writes lines into a fixed grid at a cursor, with NewLine serving both wraps and line ends.
 */
#include "platform/frontend/text_screen.h"

#include <algorithm>

namespace kaleidoscope {

void TextScreen::Clear() {
  for (auto& row : cells_) row.fill(' ');
  cursor_row_ = 0;
  cursor_column_ = 0;
}

void TextScreen::WriteLine(std::string_view bytes) {
  for (char byte : bytes) {
    // Wrapping waits for the next byte, so exactly 80 bytes take one row, not two.
    if (cursor_column_ == kTextColumns) NewLine();
    cells_[static_cast<std::size_t>(cursor_row_)][static_cast<std::size_t>(cursor_column_)] = byte;
    ++cursor_column_;
  }
  NewLine();
}

void TextScreen::NewLine() {
  cursor_column_ = 0;
  if (cursor_row_ + 1 < kTextRows) {
    ++cursor_row_;
    return;
  }
  // The old top row lands at the bottom, hence the blanking.
  std::rotate(cells_.begin(), cells_.begin() + 1, cells_.end());
  cells_.back().fill(' ');
}

std::string TextScreen::Row(int row) const {
  const auto& cells = cells_[static_cast<std::size_t>(row)];
  return std::string(cells.begin(), cells.end());
}

}  // namespace kaleidoscope
