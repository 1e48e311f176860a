/*
 * Keeps in shown_ the colours last written to each cell and sends only the cells that differ.
 * Reset empties that record and asks for a clear; the next Paint writes every cell, and later ones
 * compare. The record takes it that the terminal got all of `out`, so after output is dropped only
 * a Reset brings the two back together.
 */
#include "frontends/terminal/cell_painter.h"

#include <optional>

namespace kaleidoscope {

namespace {

constexpr std::string_view kUpperHalfBlock = "\xe2\x96\x80";

void MoveTo(std::string& out, int row, int column) {
  out += "\x1b[";
  out += std::to_string(row + 1);
  out += ';';
  out += std::to_string(column + 1);
  out += 'H';
}

}  // namespace

void CellPainter::Reset(const TerminalLayout& layout) {
  layout_ = layout;
  shown_.clear();
  clear_first_ = true;
}

void CellPainter::Paint(const std::vector<Rgb24>& picture, ColourMode mode, std::string& out) {
  const int width = layout_.width_px;
  const int cell_rows = layout_.height_px / 2;
  const std::size_t cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(cell_rows);
  // After a Reset the resize below fills shown_ with default cells, which could equal the
  // picture's, so nothing is compared during this paint.
  const bool everything = clear_first_ || shown_.size() != cells;
  if (clear_first_) {
    out += "\x1b[0m\x1b[2J";
    clear_first_ = false;
  }
  shown_.resize(cells);
  const std::size_t start = out.size();
  // Where the terminal's cursor is and which colours are set, once this paint knows.
  int cursor_row = -1;
  int cursor_column = -1;
  std::optional<Rgb24> foreground;
  std::optional<Rgb24> background;
  for (int r = 0; r < cell_rows; ++r) {
    for (int c = 0; c < width; ++c) {
      const Cell cell{picture[static_cast<std::size_t>(2 * r * width + c)],
                      picture[static_cast<std::size_t>((2 * r + 1) * width + c)]};
      Cell& shown = shown_[static_cast<std::size_t>(r * width + c)];
      if (!everything && shown == cell) continue;
      shown = cell;
      const int row = layout_.top + r;
      const int column = layout_.left + c;
      if (row != cursor_row || column != cursor_column) MoveTo(out, row, column);
      if (foreground != cell.top) {
        AppendColour(out, mode, true, cell.top);
        foreground = cell.top;
      }
      if (background != cell.bottom) {
        AppendColour(out, mode, false, cell.bottom);
        background = cell.bottom;
      }
      out += kUpperHalfBlock;
      cursor_row = row;
      // Printing moves the cursor one column on, so a run of changed cells in a row needs only one
      // MoveTo.
      cursor_column = column + 1;
    }
  }
  // The next paint starts without knowing any colours, and text written in between should not take
  // on the last cell's.
  if (out.size() != start) out += "\x1b[0m";
}

}  // namespace kaleidoscope
