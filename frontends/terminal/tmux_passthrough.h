// Sequences for the terminal that runs tmux, sent through tmux's passthrough
// (DCS "tmux;" ... ST, every ESC inside doubled), which tmux 3.3 and later
// forward when the pane's allow-passthrough option is on.
//
//   std::string out;
//   AppendTmuxPassthrough(image_bytes, out);
//
// tmux drops a passthrough string longer than 1 MiB, so long sequences go in
// pieces of at most kTmuxPieceBytes; tmux forwards the pieces back to back, and
// the outer terminal sees the bytes unchanged. A piece ends before an ESC
// where it can, so that sequences which fit in a piece arrive whole.
//
// A passthrough string that a write leaves cut off swallows everything tmux
// reads after it, the shell's output included, until an ESC \ ends it:
// kTmuxStringEnd is written first whenever one may be open.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kaleidoscope {

inline constexpr std::size_t kTmuxPieceBytes = 65536;

// Ends a passthrough string cut off after any byte, and the picture's own sequence that
// the outer terminal got a part of; between strings it does nothing. Cut in the middle
// of a doubled ESC, tmux pairs the first ESC here with the lone one, and its string ends
// at the next ESC \; cut elsewhere, the first two are an ESC passed on, and it ends one
// \ later. The passthrough after them hands the outer terminal an ESC \ as well, which
// ends a sequence cut off inside a piece or between two.
inline constexpr std::string_view kTmuxStringEnd =
    "\x1b\x1b\\\x1b\\"
    "\x1bPtmux;\x1b\x1b\\\x1b\\";

// Appends `bytes` wrapped for tmux to pass them to the outer terminal.
void AppendTmuxPassthrough(std::string_view bytes, std::string& out);

}  // namespace kaleidoscope
