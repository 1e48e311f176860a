// How large the exact picture is drawn: the largest whole scale of the
// 640 x 480 screen that fits the terminal's width and all its rows but the
// last, which stays free so that the cursor never scrolls the picture; at
// most kLargestImageScale, as in a window, so that one picture stays a few
// megabytes however large a terminal says it is.
//
//   std::optional<PixelSize> cell = CellSizeOf(TerminalSession::Size(), scanner.replies());
//   int scale = cell ? ImageScale(size.columns, size.rows, *cell) : 0;   // 0: too small
#pragma once

#include <optional>

#include "frontends/terminal/terminal_replies.h"
#include "frontends/terminal/terminal_session.h"

namespace kaleidoscope {

inline constexpr int kLargestImageScale = 16;

// No terminal has cells larger than this on a side; a size beyond it is not believed.
inline constexpr int kLargestCell_px = 1000;

// The size of one cell in pixels: from the terminal's own size in pixels when it
// tells it, else from its answer for the cell size, else from its text area; each only
// when the cell is from 1 to kLargestCell_px pixels a side. Nothing when none of them
// is known.
std::optional<PixelSize> CellSizeOf(const TerminalSize& size, const TerminalReplies& replies);

// The largest whole scale up to kLargestImageScale that fits `columns` x (`rows` - 1)
// cells of `cell` pixels; 0 when not even the screen's own size fits.
int ImageScale(int columns, int rows, PixelSize cell);

}  // namespace kaleidoscope
