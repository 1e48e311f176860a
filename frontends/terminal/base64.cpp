/*
 * Turns every 3 bytes into four 6-bit indexes into the alphabet, then pads what is left over. The
 * string grows once to its final length and is filled through a pointer, so Base64Length must
 * match the number of characters written exactly.
 */
#include "frontends/terminal/base64.h"

namespace kaleidoscope {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

void AppendBase64(std::span<const uint8_t> bytes, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + Base64Length(bytes.size()));
  char* text = out.data() + start;
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t group = static_cast<uint32_t>(bytes[i]) << 16 |
                           static_cast<uint32_t>(bytes[i + 1]) << 8 | bytes[i + 2];
    *text++ = kAlphabet[group >> 18];
    *text++ = kAlphabet[(group >> 12) & 63];
    *text++ = kAlphabet[(group >> 6) & 63];
    *text++ = kAlphabet[group & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest == 0) return;
  // The missing bytes count as zero: a lone 0x4D gives the group 0x4D0000 and the text TQ==.
  const uint32_t group = static_cast<uint32_t>(bytes[i]) << 16 |
                         (rest == 2 ? static_cast<uint32_t>(bytes[i + 1]) << 8 : 0u);
  *text++ = kAlphabet[group >> 18];
  *text++ = kAlphabet[(group >> 12) & 63];
  *text++ = rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
  *text = '=';
}

}  // namespace kaleidoscope
