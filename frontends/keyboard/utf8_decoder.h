// Reads UTF-8 one code point at a time, for key input that arrives as text.
//
//   std::size_t at = 0;
//   while (auto code_point = NextCodePoint(text, at)) Use(*code_point);
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace kaleidoscope {

// The code point starting at `at`, advancing `at` past it; nullopt at the end or
// when the rest is an incomplete sequence. A malformed byte reads as U+FFFD and is
// skipped alone.
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& at);

}  // namespace kaleidoscope
