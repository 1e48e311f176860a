// A libFuzzer target for the text of keys: the UTF-8 decoder that reads key
// text, code page 866 in both directions, and the browser's key events made
// keystrokes of.
//
//   build/fuzz/bin/key_text_fuzz tests/fuzz/corpus/key_text
//
// Byte 0 chooses the modifiers (bits 0-2: Shift, Ctrl, Alt) for the browser
// part; the rest is the text. Checks:
// - decoding: each code point the decoder returns is exactly the bytes it
//   stepped over, in their one shortest form, or U+FFFD for one bad byte; it
//   stops early only at a cut-off sequence at the end; and every Unicode
//   scalar value read from the text (three bytes at a time) is encoded and
//   decoded back to itself;
// - code page 866: every byte of the text becomes a character that maps back
//   to that byte, and a code point maps to a byte only if that byte shows it;
// - the browser: the text split at a tab into KeyboardEvent.key and .code
//   gives no keystroke, one byte, or 0 and a scan code; one character with a
//   code page 866 byte and no modifier gives exactly that byte.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "frontends/console/cp866.h"
#include "frontends/keyboard/pc_keys.h"
#include "frontends/keyboard/utf8_decoder.h"
#include "frontends/web/browser_keys.h"
#include "fuzz/fuzz_check.h"

namespace kaleidoscope {
namespace {

using fuzzing::Require;

constexpr char32_t kReplacement = 0xFFFD;

std::string Encode(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

bool IsScalarValue(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// Whether `rest` could be the start of a valid sequence: a lead byte and fewer
// continuation bytes than it announces.
bool CutOffSequence(std::string_view rest) {
  const auto lead = static_cast<uint8_t>(rest[0]);
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  if (length == 0 || rest.size() >= length) return false;
  for (std::size_t i = 1; i < rest.size(); ++i) {
    if ((static_cast<uint8_t>(rest[i]) & 0xC0) != 0x80) return false;
  }
  return true;
}

void CheckDecoding(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = at;
    const std::optional<char32_t> code_point = NextCodePoint(text, at);
    if (!code_point) {
      Require(at == start && CutOffSequence(text.substr(start)),
              "decoding stopped before the end of complete text");
      return;
    }
    const std::string_view stepped = text.substr(start, at - start);
    Require(IsScalarValue(*code_point), "decoded a value that is no Unicode scalar value");
    if (stepped == Encode(*code_point)) continue;
    Require(*code_point == kReplacement && stepped.size() == 1,
            "decoded bytes that are not the code point's shortest form");
  }
  for (std::size_t i = 0; i + 3 <= text.size(); i += 3) {
    const auto c = static_cast<char32_t>((static_cast<uint8_t>(text[i]) << 16 |
                                          static_cast<uint8_t>(text[i + 1]) << 8 |
                                          static_cast<uint8_t>(text[i + 2])) %
                                         0x110000);
    if (!IsScalarValue(c)) continue;
    const std::string encoded = Encode(c);
    std::size_t position = 0;
    Require(NextCodePoint(encoded, position) == c && position == encoded.size(),
            "a scalar value does not decode back from its encoding");
  }
}

// The character code page 866 shows for `byte`.
char32_t Cp866Character(uint8_t byte) {
  const std::string utf8 = Cp866ToUtf8(std::string(1, static_cast<char>(byte)));
  std::size_t at = 0;
  const auto c = NextCodePoint(utf8, at);
  Require(c.has_value() && at == utf8.size(), "a code page 866 byte is not one character");
  return *c;
}

void CheckCodePage(std::string_view text) {
  const std::string utf8 = Cp866ToUtf8(text);
  std::size_t at = 0;
  for (char byte : text) {
    const auto c = NextCodePoint(utf8, at);
    Require(c.has_value(), "code page 866 text became fewer characters");
    Require(UnicodeToCp866(*c) == static_cast<uint8_t>(byte),
            "a code page 866 character does not map back to its byte");
  }
  Require(at == utf8.size(), "code page 866 text became more characters");
  std::size_t position = 0;
  while (const auto c = NextCodePoint(text, position)) {
    const int byte = UnicodeToCp866(*c);
    Require(byte >= -1 && byte <= 255, "a code page 866 byte out of range");
    if (byte >= 0) {
      Require(Cp866Character(static_cast<uint8_t>(byte)) == *c,
              "a code point maps to a byte that shows another character");
    }
  }
}

void CheckBrowserKey(std::string_view text, KeyModifiers modifiers) {
  const std::size_t tab = text.find('\t');
  const std::string key(text.substr(0, tab));
  const std::string code(tab == std::string_view::npos ? std::string_view{} : text.substr(tab + 1));
  const std::optional<KeyBytes> bytes = BrowserKeyBytes(key, code, modifiers);
  if (!bytes) return;
  Require(bytes->size == 1 || (bytes->size == 2 && bytes->bytes[0] == 0),
          "a browser key is neither one byte nor 0 and a scan code");
  std::size_t at = 0;
  const auto c = NextCodePoint(key, at);
  const bool plain = !modifiers.shift && !modifiers.ctrl && !modifiers.alt;
  if (plain && c && at == key.size() && *c != kReplacement && UnicodeToCp866(*c) >= 0) {
    Require(bytes->size == 1 && static_cast<uint8_t>(bytes->bytes[0]) == UnicodeToCp866(*c),
            "a plain character key is not its code page 866 byte");
  }
}

}  // namespace
}  // namespace kaleidoscope

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kaleidoscope;
  if (size == 0) return 0;
  const KeyModifiers modifiers{
      .shift = (data[0] & 1) != 0, .ctrl = (data[0] & 2) != 0, .alt = (data[0] & 4) != 0};
  // A buffer of the text's own size, so that reading past it meets a redzone.
  const std::string buffer(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string_view text(buffer.data(), buffer.size());
  CheckDecoding(text);
  CheckCodePage(text);
  CheckBrowserKey(text, modifiers);
  return 0;
}
