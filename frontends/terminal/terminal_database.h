// What the terminal database (terminfo) says of the terminal that TERM names:
// how many colours it shows. Read from the compiled entries themselves,
// where the curses library would look for them ($TERMINFO, ~/.terminfo,
// $TERMINFO_DIRS, then the system's folders), for the library ends the
// process when memory runs out on the way, and this program reports that.
//
//   const std::optional<int> colours = ColoursOfTerminal(std::getenv("TERM"));
//   if (colours && *colours == 0) ...   // vt100: no colours at all
#pragma once

#include <optional>

namespace kaleidoscope {

// The entry's number of colours, 0 when it names none; nullopt when there is no
// readable entry for `term` (null, empty or a name that is no file name too).
std::optional<int> ColoursOfTerminal(const char* term);

}  // namespace kaleidoscope
