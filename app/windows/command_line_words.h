// The program's command line as UTF-8 words, split as Windows programs split
// it (CommandLineToArgvW), without the program's own name.
//
//   const std::vector<std::string> words = CommandLineWords();
#pragma once

#include <string>
#include <vector>

namespace kaleidoscope {

std::vector<std::string> CommandLineWords();

}  // namespace kaleidoscope
