// The failure report of the front ends that run from a terminal.
//
//   ReportFailureToUser("Illegal function call");
//
// Writes a line break and the message to standard error. When standard input
// and output are both terminals it then asks for a key and waits for one, so
// the message can be read before the program is gone.
#pragma once

#include <string_view>

namespace kaleidoscope {

void ReportFailureToUser(std::string_view message);

}  // namespace kaleidoscope
