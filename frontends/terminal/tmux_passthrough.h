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
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kaleidoscope {

inline constexpr std::size_t kTmuxPieceBytes = 65536;

// Appends `bytes` wrapped for tmux to pass them to the outer terminal.
void AppendTmuxPassthrough(std::string_view bytes, std::string& out);

}  // namespace kaleidoscope
