// Text lines on the standard handles of a Windows program, which may be a
// console, a file, a pipe, or missing (a program the system started), and
// the texts that go into them.
//
//   WriteLine(STD_OUTPUT_HANDLE, Cp866ToUtf8(line));
//   WriteLine(STD_ERROR_HANDLE, "kaleidoscope: " + SystemErrorText(GetLastError()));
//
// A console gets the characters themselves (WriteConsoleW), whatever its code
// page; a file or a pipe gets the UTF-8 bytes and a line feed, as the native
// build writes them.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace kaleidoscope {

// False when there is no such handle or the write failed.
bool WriteLine(DWORD standard_handle, std::string_view utf8);

// UTF-8 as UTF-16 for the wide Win32 calls; invalid bytes become U+FFFD.
std::wstring Widened(std::string_view utf8);

// UTF-16 as UTF-8; unpaired surrogates become U+FFFD.
std::string Narrowed(std::wstring_view utf16);

// The system's sentence for an error code (GetLastError, or an HRESULT), without its
// full stop, as a message ends with it: "Access is denied". "error 0x8007000e" when the
// system has none.
std::string SystemErrorText(DWORD error);

}  // namespace kaleidoscope
