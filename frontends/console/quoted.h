// A piece of outside text made safe to show in a message on a terminal.
//
//   std::cerr << "invalid time " << Quoted(argument) << '\n';
//   // Quoted("12:00") is "'12:00'"; Quoted("\x1b]0;x\a") is "'\e]0;x\x07'"
//
// The text is put in single quotes. Escape, the other control characters (C0,
// DEL and the C1 range), the bidirectional controls (U+061C, U+200E, U+200F,
// U+202A to U+202E, U+2066 to U+2069), the line and paragraph separators
// (U+2028, U+2029), bytes that are not valid UTF-8, the backslash and the
// single quote are written as escapes (\e, \xHH for each byte, \\, \'), so that
// crafted text can neither retitle nor reprogram the terminal that shows the
// message, nor make it read otherwise than it is. Other valid UTF-8 text is
// shown as it is.
#pragma once

#include <string>
#include <string_view>

namespace kaleidoscope {

std::string Quoted(std::string_view text);

}  // namespace kaleidoscope
