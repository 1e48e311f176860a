// Writes a terminal picture as upper-half-block cells, sending only the cells
// that differ from what the terminal already shows.
//
//   CellPainter painter;
//   painter.Reset(layout);                        // after start and after every resize
//   std::string out;
//   painter.Paint(picture, ColourMode::kTrueColour, out);
//   write(STDOUT_FILENO, out.data(), out.size());
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontends/picture/terminal_picture.h"
#include "frontends/terminal/terminal_colour.h"

namespace kaleidoscope {

class CellPainter {
 public:
  // Forgets what the terminal shows: the next Paint clears it and writes every cell.
  void Reset(const TerminalLayout& layout);

  // Appends the escape sequences that change the shown picture into `picture`
  // (layout.width_px * layout.height_px colours, row by row); nothing if none differ.
  void Paint(const std::vector<Rgb24>& picture, ColourMode mode, std::string& out);

 private:
  struct Cell {
    Rgb24 top;
    Rgb24 bottom;
    friend bool operator==(const Cell&, const Cell&) = default;
  };

  TerminalLayout layout_;
  std::vector<Cell> shown_;
  bool clear_first_ = true;
};

}  // namespace kaleidoscope
