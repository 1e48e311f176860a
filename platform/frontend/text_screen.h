// The 80 x 25 text screen: a grid of character cells and a cursor.
//
//   TextScreen text;                    // blank, cursor at row 0, column 0
//   text.WriteLine("hello");            // bytes at the cursor, then a line break
//   std::string row = text.Row(0);      // "hello" padded with blanks to 80
//
// Cells hold code page 866 bytes as written; showing them is the front end's
// business.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kaleidoscope {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;

class TextScreen {
 public:
  TextScreen() { Clear(); }

  // All cells blank, cursor in the top-left corner.
  void Clear();

  // Writes the bytes at the cursor, wrapping at column 80, then moves the
  // cursor to the start of the next row; the screen scrolls up at the bottom.
  void WriteLine(std::string_view bytes);

  // The 80 cells of row `row` (0 at the top to 24), trailing blanks included.
  std::string Row(int row) const;
  int cursor_row() const { return cursor_row_; }
  int cursor_column() const { return cursor_column_; }

 private:
  void NewLine();

  std::array<std::array<char, kTextColumns>, kTextRows> cells_{};
  int cursor_row_ = 0;
  int cursor_column_ = 0;
};

}  // namespace kaleidoscope
