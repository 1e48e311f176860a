// Base64 (the standard alphabet, with '=' padding), as the image escape
// sequences carry their data.
//
//   std::string out;
//   AppendBase64(png_bytes, out);   // 4 characters for every 3 bytes, rounded up
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kaleidoscope {

// Appends the base64 text of `bytes` to `out`; never fails.
void AppendBase64(std::span<const uint8_t> bytes, std::string& out);

// The length of the base64 text of `size` bytes.
constexpr std::size_t Base64Length(std::size_t size) { return (size + 2) / 3 * 4; }

}  // namespace kaleidoscope
