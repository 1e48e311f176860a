/*
 * Converts text between UTF-8 and UTF-16, turns Windows error codes into sentences, and writes
 * lines to the standard handles. Each conversion calls its Win32 function twice, first without a
 * buffer to learn the length, then to fill a string of that length. WriteLine widens its text only
 * once the handle has proved to be a console.
 */
#include "frontends/win32/console_text.h"

#include <string>

namespace kaleidoscope {

std::wstring Widened(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

std::string Narrowed(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int size = static_cast<int>(utf16.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

std::string SystemErrorText(DWORD error) {
  wchar_t* text = nullptr;
  // The system allocates the buffer and stores its address through the cast pointer, so text stays
  // null if no message is found. Inserts such as %1 are left alone because no arguments are
  // passed.
  FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (text == nullptr) {
    char code[24];
    wsprintfA(code, "error 0x%08lx", static_cast<unsigned long>(error));
    return code;
  }
  std::string message = Narrowed(text);
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  return message;
}

bool WriteLine(DWORD standard_handle, std::string_view utf8) {
  const HANDLE handle = GetStdHandle(standard_handle);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  // This call succeeds only on a console handle, which tells a console from a file or a pipe.
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring line = Widened(utf8) + L"\r\n";
    DWORD written = 0;
    return WriteConsoleW(handle, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) !=
           0;
  }
  const std::string line = std::string(utf8) + '\n';
  std::size_t done = 0;
  while (done < line.size()) {
    DWORD written = 0;
    if (!WriteFile(handle, line.data() + done, static_cast<DWORD>(line.size() - done), &written,
                   nullptr) ||
        written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

}  // namespace kaleidoscope
