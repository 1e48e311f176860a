#include "app/windows/command_line_words.h"

// windows.h first: the other system headers build on its types.
#include <windows.h>

#include <shellapi.h>

#include "frontends/win32/console_text.h"

namespace kaleidoscope {

std::vector<std::string> CommandLineWords() {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> result;
  if (words == nullptr) return result;
  for (int i = 1; i < count; ++i) result.push_back(Narrowed(words[i]));
  LocalFree(words);
  return result;
}

}  // namespace kaleidoscope
