// How large the exact picture is drawn: the largest whole scale of the
// 640 x 480 screen that fits the terminal's width and all its rows but the
// last, which stays free so that the cursor never scrolls the picture.
//
//   std::optional<PixelSize> cell = CellSizeOf(TerminalSession::Size(), scanner.replies());
//   int scale = cell ? ImageScale(size.columns, size.rows, *cell) : 0;   // 0: too small
#pragma once

#include <optional>

#include "frontends/terminal/terminal_replies.h"
#include "frontends/terminal/terminal_session.h"

namespace kaleidoscope {

// The size of one cell in pixels: from the terminal's own size in pixels when it
// tells it, else from its answer for the cell size, else from its text area;
// nothing when none of them is known.
std::optional<PixelSize> CellSizeOf(const TerminalSize& size, const TerminalReplies& replies);

// The largest whole scale that fits `columns` x (`rows` - 1) cells of `cell` pixels; 0
// when not even the screen's own size fits.
int ImageScale(int columns, int rows, PixelSize cell);

}  // namespace kaleidoscope
