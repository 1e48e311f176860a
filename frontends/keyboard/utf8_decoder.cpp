/*
 * Decodes one UTF-8 code point per call and moves the caller's position past it. The lead byte
 * gives the length and the first bits, each further byte adds six, and the finished value is
 * checked before it is accepted. The position is the only state between calls, and it stays put
 * when the text ends inside a sequence.
 */
#include "frontends/keyboard/utf8_decoder.h"

#include <cstdint>

namespace kaleidoscope {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& at) {
  if (at >= text.size()) return std::nullopt;
  const auto lead = static_cast<uint8_t>(text[at]);
  std::size_t length = 0;
  char32_t code_point = 0;
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
    length = 2;
    code_point = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07u;
  } else {
    ++at;
    return kReplacement;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (at + i >= text.size()) return std::nullopt;
    const auto next = static_cast<uint8_t>(text[at + i]);
    if ((next & 0xC0) != 0x80) {
      // The byte that broke the sequence is read again as a lead: C3 41 gives U+FFFD, then 'A'.
      ++at;
      return kReplacement;
    }
    // E2 82 AC builds up as 0x2, 0x82, 0x20AC.
    code_point = (code_point << 6) | (next & 0x3Fu);
  }
  // Overlong forms, surrogates and values past U+10FFFF are malformed too.
  const bool overlong =
      (length == 3 && code_point < 0x800) || (length == 4 && code_point < 0x10000);
  if (overlong || (code_point >= 0xD800 && code_point <= 0xDFFF) || code_point > 0x10FFFF) {
    ++at;
    return kReplacement;
  }
  at += length;
  return code_point;
}

}  // namespace kaleidoscope
