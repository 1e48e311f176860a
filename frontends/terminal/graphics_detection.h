// Which pictures a terminal can show, asked of the terminal at start-up: a
// kitty graphics query, the cell size and text area in pixels, and the
// primary device attributes, sent together. Every terminal answers the device
// attributes, and answers in order, so their answer ends the wait; whatever
// has not come by then was not asked of a terminal that knows it.
//
//   const auto deadline = std::chrono::steady_clock::now() + kDetectionLimit;
//   ReplyScanner scanner;
//   std::string keys;
//   QueryTerminal(STDIN_FILENO, STDOUT_FILENO, DetectionQuery(inside_tmux), deadline, scanner,
//                 keys);
//   TerminalGraphics graphics =
//       ChooseGraphics(scanner.replies(), std::getenv("TERM_PROGRAM"), std::getenv("LC_TERMINAL"));
//
// Inside tmux the queries go through its passthrough: only the terminal
// outside answers them, and only when tmux passes them on, which is also when
// it would pass the pictures on. tmux drops passthrough while it owes the
// outer terminal a redraw of the pane, as it does right after the alternate
// screen is entered or the pane resized; its own answer to the device
// attributes (kDeviceAttributesQuery, unwrapped) comes once that is done.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "frontends/terminal/terminal_graphics.h"
#include "frontends/terminal/terminal_replies.h"

namespace kaleidoscope {

// How long start-up waits for the answers in all.
inline constexpr std::chrono::milliseconds kDetectionLimit{200};

inline constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";

// The start-up queries, wrapped for tmux's passthrough when `through_tmux`.
std::string DetectionQuery(bool through_tmux);

// The cell size and the device attributes alone, to measure again after a resize.
std::string CellSizeQuery(bool through_tmux);

// Writes `query` to `output_fd`, then reads `input_fd` into `scanner` until the device
// attributes have come or `deadline` has passed; the bytes that are no part of an answer,
// keys typed meanwhile, are appended to `keys` in order. A failed read or write ends the
// wait.
void QueryTerminal(int input_fd, int output_fd, std::string_view query,
                   std::chrono::steady_clock::time_point deadline, ReplyScanner& scanner,
                   std::string& keys);

// What --graphics auto shows: kitty graphics if the terminal answered that query;
// else iTerm2's inline images where TERM_PROGRAM or LC_TERMINAL names a terminal
// that has them; else sixel if the device attributes list it; else half blocks.
// Half blocks also when the device attributes never came. Either name may be null.
TerminalGraphics ChooseGraphics(const TerminalReplies& replies, const char* term_program,
                                const char* lc_terminal);

}  // namespace kaleidoscope
