/*
 * Builds and edits texts, raising on an excessive length before the target is touched, and formats
 * numbers in a fixed buffer.
 */
#include "platform/services/text.h"

#include "platform/base/failure.h"

namespace kaleidoscope {

namespace {

void RequireFits(std::size_t length) {
  if (length > kMaxTextLength) RaiseFailure(kOutOfStringSpace);
}

}  // namespace

Text::Text(std::string_view bytes) { AssignText(bytes, *this); }

void AssignText(std::string_view bytes, Text& variable) {
  RequireFits(bytes.size());
  variable.bytes_.assign(bytes);
}

void AppendText(Text& text, std::string_view tail) {
  RequireFits(text.bytes_.size() + tail.size());
  text.bytes_.append(tail);
}

Text JoinText(std::string_view a, std::string_view b) {
  // Checking the sum first makes an overlong pair fail before anything is copied.
  RequireFits(a.size() + b.size());
  Text joined;
  AssignText(a, joined);
  AppendText(joined, b);
  return joined;
}

int TextLength(const Text& text) { return static_cast<int>(text.size()); }

NumberText NumberToText(int16_t n) {
  NumberText text;
  // Five digits suffice for the largest magnitude, 32768.
  char digits[5];
  int count = 0;
  // Widened first, so that -32768 has a magnitude.
  int magnitude = n < 0 ? -int{n} : int{n};
  // Runs once even for 0, which gives " 0".
  do {
    // Digits come out last first: 90 stores '0', '9', and the copy below reverses them.
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  text.bytes_[text.size_++] = n < 0 ? '-' : ' ';
  while (count > 0) text.bytes_[text.size_++] = digits[--count];
  return text;
}

std::string_view TrimLeft(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  // Empty or all-blank input gives an empty view.
  return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

}  // namespace kaleidoscope
