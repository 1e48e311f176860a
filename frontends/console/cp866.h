// Code page 866 to UTF-8, for showing the program's texts on today's terminals.
//
//   std::string utf8 = Cp866ToUtf8("\x8f\xe0\xa8");   // "При"
#pragma once

#include <string>
#include <string_view>

namespace kaleidoscope {

// Every byte becomes its character: ASCII unchanged, the upper half through
// the code page's table (Cyrillic, box drawing, a few symbols).
std::string Cp866ToUtf8(std::string_view cp866);

// The character a code page 866 byte stands for.
char32_t Cp866ToUnicode(unsigned char byte);

// The code page 866 byte for a Unicode code point, or -1 if the code page has none.
int UnicodeToCp866(char32_t code_point);

}  // namespace kaleidoscope
