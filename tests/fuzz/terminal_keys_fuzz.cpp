// A libFuzzer target for the terminal's key-sequence reader.
//
//   build/fuzz/bin/terminal_keys_fuzz tests/fuzz/corpus/terminal_keys
//
// Byte 0 sets where the rest is cut into reads (the terminal front end parses
// what each read returns): a read ends after every (byte 0 % 32 + 1) bytes.
// Checks, read by read: every keystroke is one byte, or 0 and a scan code;
// there are never more keystrokes than bytes; and a read with no escape, no
// Backspace (DEL) and no NUL is plain text, one keystroke per character: its
// code page 866 byte, or '?' for a character the code page lacks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/console/cp866.h"
#include "frontends/keyboard/utf8_decoder.h"
#include "frontends/terminal/terminal_keys.h"
#include "fuzz/fuzz_check.h"

namespace kaleidoscope {
namespace {

using fuzzing::Require;

bool PlainText(std::string_view read) {
  return read.find_first_of(std::string_view("\x1b\x7f\0", 3)) == std::string_view::npos;
}

void CheckRead(std::string_view read, std::vector<KeyBytes>& keys) {
  keys.clear();
  ParseTerminalKeys(read, keys);
  Require(keys.size() <= read.size(), "more keystrokes than bytes");
  for (const KeyBytes& key : keys) {
    Require(key.size == 1 || (key.size == 2 && key.bytes[0] == 0),
            "a keystroke is neither one byte nor 0 and a scan code");
  }
  if (!PlainText(read)) return;
  std::size_t at = 0;
  std::size_t index = 0;
  while (const auto c = NextCodePoint(read, at)) {
    Require(index < keys.size(), "plain text gave fewer keystrokes than characters");
    const int code = UnicodeToCp866(*c);
    const KeyBytes& key = keys[index++];
    Require(key.size == 1 && static_cast<uint8_t>(key.bytes[0]) == (code >= 0 ? code : '?'),
            "a typed character is not its code page 866 byte");
  }
  Require(index == keys.size(), "plain text gave more keystrokes than characters");
}

}  // namespace
}  // namespace kaleidoscope

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kaleidoscope;
  if (size == 0) return 0;
  const std::size_t read_size = data[0] % 32 + 1;
  static std::vector<KeyBytes> keys;
  for (std::size_t start = 1; start < size; start += read_size) {
    // Each read in a buffer of its own size, so that reading past it meets a redzone.
    const std::size_t length = std::min(read_size, size - start);
    const std::string read(reinterpret_cast<const char*>(data) + start, length);
    CheckRead(std::string_view(read.data(), read.size()), keys);
  }
  return 0;
}
